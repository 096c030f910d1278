#include "editor/ui/editcontrol.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QTest>

#include <memory>

using namespace Quilor;

namespace {

constexpr int kLines = 3000;

// Lines of one-, two-, three- and four-byte characters, some with a CR LF end, far past the lines
// counted from the start without the control's line index.
QString mixedText()
{
    QString text;
    for (int line = 1; line <= kLines; ++line) {
        text += QString::number(line);
        text += line % 3 ? QStringLiteral(" \u00E4b\u20AC\u4E2D\U0001F600 x\n")
                         : QStringLiteral(" plain\r\n");
    }
    return text + QStringLiteral("\u00FCnd \U0001F600");
}

qsizetype afterCharacters(const QString &text, qsizetype index, int count)
{
    for (; count > 0 && index < text.size(); --count)
        index += text.at(index).isHighSurrogate() ? 2 : 1;
    return index;
}

// The UTF-16 index of a (column, line) in the text, columns counting characters.
qsizetype indexOf(const QString &text, TextPosition position)
{
    qsizetype index = 0;
    for (int line = 1; line < position.line; ++line)
        index = text.indexOf(u'\n', index) + 1;
    return afterCharacters(text, index, position.column - 1);
}

// What a reader counts: characters, not UTF-16 units, and a CR LF as two.
int characterOffset(const QString &text, qsizetype index)
{
    return int(text.left(index).toUcs4().size());
}

QAccessibleTextInterface *readerText(const EditControl &edit)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(edit.TextArea());
    return face ? face->textInterface() : nullptr;
}

} // namespace

// Deep in a text of wide characters, what a screen reader is told about the caret, the selection
// and the text stays exact while the text changes.
class TstCharacterIndex : public QObject
{
    Q_OBJECT

private slots:
    void readerOffsetsMatchTheText_data();
    void readerOffsetsMatchTheText();
    void offsetsFollowEdits_data();
    void offsetsFollowEdits();
    void deepEditsTakeTheLineIndex();
    void indexMadeAheadWhereCountsWouldMakeIt_data();
    void indexMadeAheadWhereCountsWouldMakeIt();
};

void TstCharacterIndex::readerOffsetsMatchTheText_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    QTest::newRow("first line") << 1 << 4;
    QTest::newRow("early line") << 50 << 6;
    QTest::newRow("line start past the counted lines") << 101 << 1;
    QTest::newRow("after a four-byte character") << 1501 << 10;
    QTest::newRow("end of a CR LF line") << 2400 << 11;
    QTest::newRow("last line after wide characters") << kLines + 1 << 6;
}

void TstCharacterIndex::readerOffsetsMatchTheText()
{
    QFETCH(int, line);
    QFETCH(int, column);

    EditControl edit;
    edit.SetText(mixedText());
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const QString text = edit.Text();
    QAccessibleTextInterface *reader = readerText(edit);
    QVERIFY(reader);
    QCOMPARE(reader->characterCount(), characterOffset(text, text.size()));

    const TextPosition position{column, line};
    const qsizetype index = indexOf(text, position);
    const int offset = characterOffset(text, index);
    edit.SetCaretXY(position);
    // The reader is told of caret moves when the control updates its view.
    QTRY_COMPARE(reader->cursorPosition(), offset);
    // Asked past its end, QScintilla's interface reads outside the text.
    const int end = std::min(offset + 3, reader->characterCount());
    QCOMPARE(reader->text(offset, end),
             text.mid(index, afterCharacters(text, index, end - offset) - index));

    edit.SetCaretXY({1, 1});
    reader->setCursorPosition(offset);
    QCOMPARE(edit.CaretXY(), position);

    const qsizetype anchor = indexOf(text, {3, line > 20 ? line - 20 : 1});
    edit.SetSelectionIndices(anchor, index);
    int selectionStart = -1;
    int selectionEnd = -1;
    reader->selection(0, &selectionStart, &selectionEnd);
    QCOMPARE(selectionStart, characterOffset(text, anchor));
    QCOMPARE(selectionEnd, offset);

    edit.SetSelectionIndices(0, 0);
    reader->setSelection(0, characterOffset(text, anchor), offset);
    const auto [from, to] = edit.SelectionIndices();
    QCOMPARE(std::min(from, to), anchor);
    QCOMPARE(std::max(from, to), index);
}

void TstCharacterIndex::offsetsFollowEdits_data()
{
    QTest::addColumn<QString>("edit");

    QTest::newRow("wide lines inserted above") << "insert";
    QTest::newRow("lines deleted above") << "delete";
    QTest::newRow("typed on the caret's line") << "type";
    QTest::newRow("insertion undone") << "undo";
    QTest::newRow("insertion redone") << "redo";
}

void TstCharacterIndex::offsetsFollowEdits()
{
    QFETCH(QString, edit);

    EditControl control;
    control.SetText(mixedText());
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QAccessibleTextInterface *reader = readerText(control);
    QVERIFY(reader);
    const TextPosition deep{7, 2500};
    control.SetCaretXY(deep);
    QTRY_VERIFY(reader->cursorPosition() > 0); // the index is made before the edits

    const QString inserted = QStringLiteral("\u00FC\u20AC\n\U0001F600\U0001F600\r\nq");
    if (edit == u"delete") {
        control.ReplaceRange({3, 120}, {5, 900}, QString());
    } else if (edit == u"type") {
        control.SetCaretXY(deep);
        // Typed as a keyboard layout sends them: a key event with the character's text.
        for (const QString &typed :
             {QStringLiteral("\u00E9"), QStringLiteral("\u4E2D"), QStringLiteral("z")})
            QTest::sendKeyEvent(QTest::Click, control.TextArea(), Qt::Key_A, typed, Qt::NoModifier);
        QVERIFY(control.Line(deep.line).contains(QStringLiteral("\u00E9\u4E2Dz")));
    } else {
        control.ReplaceRange({2, 200}, {2, 200}, inserted);
        if (edit != u"insert")
            control.Undo();
        if (edit == u"redo")
            control.Redo();
    }

    const QString text = control.Text();
    QCOMPARE(reader->characterCount(), characterOffset(text, text.size()));
    const int lines = control.LineCount();
    for (const TextPosition position :
         {TextPosition{1, 150}, TextPosition{7, lines - 500}, TextPosition{5, lines}}) {
        const int offset = characterOffset(text, indexOf(text, position));
        control.SetCaretXY(position);
        QTRY_COMPARE(reader->cursorPosition(), offset);
        control.SetCaretXY({1, 1});
        reader->setCursorPosition(offset);
        QCOMPARE(control.CaretXY(), position);
    }
}

// The speed rests on the library sending its counts through the program's SendScintilla: were
// they to bypass it (a QScintilla built otherwise), the line index would never be made, and every
// key deep in a file would walk the text again.
void TstCharacterIndex::deepEditsTakeTheLineIndex()
{
    EditControl control;
    control.SetText(mixedText());
    auto *sci = qobject_cast<QsciScintillaBase *>(control.TextArea());
    QVERIFY(sci);
    const auto hasIndex = [sci] {
        return sci->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX) &
               QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32;
    };
    QVERIFY(!hasIndex());
    // The library's own notice of the insertion counts the characters before it.
    control.ReplaceRange({3, 2800}, {3, 2800}, QStringLiteral("x"));
    QVERIFY(hasIndex());
}

void TstCharacterIndex::indexMadeAheadWhereCountsWouldMakeIt_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("made");
    QTest::newRow("all lines counted from the start") << 100 << false;
    QTest::newRow("one line more") << 101 << true;
}

// The index is made ahead once a new text has been shown, for the texts whose counts would make
// it, and the reader's offsets come out as they would without it.
void TstCharacterIndex::indexMadeAheadWhereCountsWouldMakeIt()
{
    QFETCH(int, lines);
    QFETCH(bool, made);
    EditControl control;
    QString text = mixedText();
    text.truncate(indexOf(text, {1, lines}));
    text += QStringLiteral("\u00E4\U0001F600 end");
    control.SetText(text);
    auto *sci = qobject_cast<QsciScintillaBase *>(control.TextArea());
    QVERIFY(sci);
    QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), lines);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    sci->viewport()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(bool(sci->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX) &
                  QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32),
             made);
    QAccessibleTextInterface *reader = readerText(control);
    QVERIFY(reader);
    control.SetCaretXY({3, lines});
    QTRY_COMPARE(reader->cursorPosition(), characterOffset(text, indexOf(text, {3, lines})));
}

QTEST_MAIN(TstCharacterIndex)
#include "tst_characterindex.moc"
