/*
 * Exercises EditControl on its own: positions, scrolling, line colours, keys, load errors, the
 * modified flag and the gutter. Places in the text come in three kinds that must not be mixed: a
 * TextPosition has column and line counted from 1, an offset counts characters with two for each
 * line break, and an index counts UTF-16 units of Text(). Each test builds its own control, so no
 * state passes between them. Tests that measure the view or painted pixels size and show the
 * control first.
 */
#include "editor/ui/editcontrol.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quilor;

class TstEditControl : public QObject
{
    Q_OBJECT

private slots:
    void positionsAndOffsets_data();
    void positionsAndOffsets();
    void caretStopsAtLineEnd();
    void gotoLineCentresIt();
    void upKeyKeepsTheColumnJumpedTo();
    void specialLineColourWinsOverActiveLine();
    void releasedKeyNoLongerEdits();
    void loadErrorReachesTheCaller();
    void modifiedFlagIsSetAndCleared();
    void hiddenLineNumbersStayHidden();
    void textIndices_data();
    void textIndices();
    void selectingOffScreenCentresIt();
};

void TstEditControl::positionsAndOffsets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("offset");

    // Columns count characters, not bytes; every line break counts two.
    const QString crlf = QStringLiteral("a\u00E9\u20ACb\r\nxy\r\nlast");
    QTest::newRow("start") << crlf << 1 << 1 << 0;
    QTest::newRow("after wide characters") << crlf << 4 << 1 << 3;
    QTest::newRow("line end") << crlf << 5 << 1 << 4;
    QTest::newRow("second line") << crlf << 1 << 2 << 6;
    QTest::newRow("third line") << crlf << 3 << 3 << 12;
    const QString lf = QStringLiteral("a\u00E9\u20ACb\nxy\nlast");
    // Still 12, although the string index of that place is 10.
    QTest::newRow("LF lines count two as well") << lf << 3 << 3 << 12;
}

void TstEditControl::positionsAndOffsets()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, line);
    QFETCH(int, offset);

    EditControl edit;
    edit.SetText(text);
    edit.SetCaretXY({column, line});
    QCOMPARE(edit.CaretXY(), (TextPosition{column, line}));
    QCOMPARE(edit.PositionToOffset({column, line}), offset);
    QCOMPARE(edit.OffsetToPosition(offset), (TextPosition{column, line}));
}

void TstEditControl::caretStopsAtLineEnd()
{
    EditControl edit;
    edit.SetText(QStringLiteral("abcd\r\nxy"));
    // The caret stops behind the last character: 4 characters give column 5.
    edit.SetCaretXY({99, 1});
    QCOMPARE(edit.CaretXY(), (TextPosition{5, 1}));
    // The line is limited first, to the last one, and the column then to its text: "xy" gives 3.
    edit.SetCaretXY({99, 99});
    QCOMPARE(edit.CaretXY(), (TextPosition{3, 2}));
    QCOMPARE(edit.LineCount(), 2);
    QCOMPARE(edit.Line(1), QStringLiteral("abcd"));
    QCOMPARE(edit.Line(3), QString());
}

void TstEditControl::gotoLineCentresIt()
{
    EditControl edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("line %1 text").arg(i);
    edit.SetText(lines.join(QStringLiteral("\r\n")));
    edit.SetCaretXY({5, 1});
    edit.GotoLineAndCenter(200);
    QCOMPARE(edit.CaretXY(), (TextPosition{1, 200}));
    QVERIFY(!edit.HasSelection());
    // With a line height of 15, for example, 20 lines fit into 300 pixels and a top line from 188
    // to 192 passes.
    const int visible = 300 / edit.LineHeight();
    QVERIFY2(std::abs(edit.TopLine() + visible / 2 - 200) <= 2,
             qPrintable(QString::number(edit.TopLine())));
}

void TstEditControl::upKeyKeepsTheColumnJumpedTo()
{
    EditControl edit;
    edit.show();
    edit.SetText(QStringLiteral("abcdefgh\nabcdefgh\nabcdefgh"));
    edit.SetCaretXY({2, 1});
    // Up and Down aim for a remembered column. This second jump has to replace it, or Up would
    // land in column 2 instead of 6.
    edit.SetCaretXY({6, 3});
    QTest::keyClick(edit.TextArea(), Qt::Key_Up);
    QCOMPARE(edit.CaretXY(), (TextPosition{6, 2}));
}

void TstEditControl::specialLineColourWinsOverActiveLine()
{
    EditControl edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    const QColor active(255, 255, 0);
    const QColor mark(235, 255, 215);
    edit.SetActiveLineColor(active);
    int marked = 3;
    // Reads marked by reference, so the test marks and unmarks by setting the variable and calling
    // RepaintLine. Lines count from 1, so 0 marks none.
    edit.SetLineColorsQuery([&](int line) -> std::optional<LineColors> {
        if (line != marked)
            return std::nullopt;
        return LineColors{QColor(20, 0, 40), mark};
    });
    edit.SetCaretXY({1, 3});
    edit.RepaintLine(3);

    // Takes the background at half the line's height and three quarters of the width, to the right
    // of the short words. Pending events run first so that a requested repaint is in the picture.
    // The image is in device pixels and the position in logical ones, hence the factor.
    auto pixelOfLine = [&](int line) {
        QApplication::processEvents();
        const QImage image = edit.TextArea()->grab().toImage();
        const QPoint cell = edit.PositionToPixel({1, line});
        return image.pixelColor(image.width() * 3 / 4 / int(image.devicePixelRatio()) *
                                    int(image.devicePixelRatio()),
                                (cell.y() + edit.LineHeight() / 2) * int(image.devicePixelRatio()));
    };
    QCOMPARE(pixelOfLine(3), mark);
    QVERIFY(edit.SpecialLineColors(3));
    QVERIFY(!edit.SpecialLineColors(2));

    marked = 0;
    edit.RepaintLine(3);
    QCOMPARE(pixelOfLine(3), active);

    // Lines inserted above a marked line (a replace-all, a drop) move it: unmarking leaves no
    // colour behind where it went.
    marked = 3;
    edit.RepaintLine(3);
    edit.SetCaretXY({1, 1});
    QTest::keyClick(edit.TextArea(), Qt::Key_Return);
    marked = 0;
    edit.RepaintLine(3);
    // Five lines have become six; on the last one the caret keeps the active-line colour off the
    // lines checked.
    edit.SetCaretXY({1, 6});
    for (int line = 1; line <= 5; ++line)
        QVERIFY2(pixelOfLine(line) != mark, qPrintable(QString::number(line)));
}

void TstEditControl::releasedKeyNoLongerEdits()
{
    EditControl edit;
    edit.show();
    QTest::keyClicks(edit.TextArea(), QStringLiteral("ab"));
    QCOMPARE(edit.Text(), QStringLiteral("ab"));
    // Shows that Ctrl+Z works before it is released; otherwise the last check would prove little.
    QTest::keyClick(edit.TextArea(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit.Text(), QString());
    QTest::keyClicks(edit.TextArea(), QStringLiteral("cd"));
    edit.ReleaseKey(QKeyCombination(Qt::ControlModifier, Qt::Key_Z).toCombined());
    QTest::keyClick(edit.TextArea(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit.Text(), QStringLiteral("cd"));
}

void TstEditControl::loadErrorReachesTheCaller()
{
    EditControl edit;
    edit.SetText(QStringLiteral("kept"));
    QString error;
    QVERIFY(!edit.LoadFromFile(QStringLiteral("/nonexistent/x.c"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(edit.Text(), QStringLiteral("kept"));
}

void TstEditControl::modifiedFlagIsSetAndCleared()
{
    EditControl edit;
    edit.SetText(QStringLiteral("text"));
    edit.SetModified(false);
    QVERIFY(!edit.Modified());
    // QScintilla's own setModified can only clear the flag, so setting it without an edit has to
    // come from EditControl.
    edit.SetModified(true);
    QVERIFY(edit.Modified());
    edit.SetModified(false);
    QVERIFY(!edit.Modified());
    QTest::keyClicks(edit.TextArea(), QStringLiteral("x"));
    QVERIFY(edit.Modified());
}

void TstEditControl::hiddenLineNumbersStayHidden()
{
    EditControl edit;
    edit.resize(400, 300);
    edit.show();
    edit.SetText(QStringLiteral("a"));
    // The x position of column 1 stands in for the gutter width.
    const int withNumbers = edit.PositionToPixel({1, 1}).x();
    edit.SetLineNumbersVisible(false);
    const int hidden = edit.PositionToPixel({1, 1}).x();
    QVERIFY(hidden < withNumbers);
    // More lines resize a shown gutter; they must not show a hidden one again.
    edit.SetText(
        QStringLiteral("a\n").repeated(20000)); // past the four digits a gutter starts with
    QCOMPARE(edit.PositionToPixel({1, 1}).x(), hidden);
    edit.SetLineNumbersVisible(true);
    // 20001 lines need five digits, so the gutter comes back wider than it was at first.
    QVERIFY(edit.PositionToPixel({1, 1}).x() > withNumbers);
}

void TstEditControl::textIndices_data()
{
    // QTest wants row values of exactly the column's type, hence the qsizetype casts below.
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<QString>("replaced");

    // Indices are UTF-16 code units of Text(): an emoji is two, a CR LF two, a NUL one.
    QTest::newRow("forwards over wide characters")
        << qsizetype(1) << qsizetype(5) << QStringLiteral("a<>b\r\n\0x");
    // Anchor 99 is cut to the length, 10, so the selection covers index 9, the x behind the NUL.
    QTest::newRow("backwards from past the end")
        << qsizetype(99) << qsizetype(9) << QStringLiteral("a\u00E9\U0001F600\u20ACb\r\n\0<>");
}

void TstEditControl::textIndices()
{
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, caret);
    QFETCH(QString, replaced);

    // Indices: a 0, é 1, the emoji 2 and 3, € 4, b 5, CR 6, LF 7, NUL 8, x 9. So 1 to 5 covers é,
    // the emoji and €.
    const QString text = QStringLiteral("a\u00E9\U0001F600\u20ACb\r\n\0x");
    EditControl edit;
    edit.SetText(text);
    QCOMPARE(edit.Text(), text);
    edit.SetSelectionIndices(anchor, caret);
    const qsizetype end = std::min<qsizetype>(std::max(anchor, caret), text.size());
    const qsizetype start = std::min<qsizetype>(std::min(anchor, caret), text.size());
    // The anchor comes back limited to the text and the direction is kept: 99 and 9 give 10 and 9.
    QCOMPARE(edit.SelectionIndices(), (std::pair{std::min(anchor, end), caret}));
    QCOMPARE(edit.SelText(), text.mid(start, end - start));

    edit.ReplaceIndexRange(start, end, QStringLiteral("<>"));
    QCOMPARE(edit.Text(), replaced);
    // One undo step takes the whole replacement back.
    edit.Undo();
    QCOMPARE(edit.Text(), text);
}

void TstEditControl::selectingOffScreenCentresIt()
{
    EditControl edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QString text;
    // Padding to three digits makes each label 8 characters long and unique in the text.
    for (int i = 1; i <= 400; ++i)
        text += QStringLiteral("line %1\n").arg(i, 3, 10, QChar(u'0'));
    edit.SetText(text);
    const qsizetype line300 = text.indexOf(QStringLiteral("line 300"));
    edit.SetSelectionIndices(line300, line300 + 8);
    QCOMPARE(edit.SelText(), QStringLiteral("line 300"));
    const int visible = 300 / edit.LineHeight();
    QVERIFY2(std::abs(edit.TopLine() + visible / 2 - 300) <= 2,
             qPrintable(QString::number(edit.TopLine())));
    // A selection on screen leaves the view where it is.
    const int top = edit.TopLine();
    // Two lines below the centred one and so still visible. The indices run backwards, which puts
    // the caret at the start of the line.
    const qsizetype line302 = text.indexOf(QStringLiteral("line 302"));
    edit.SetSelectionIndices(line302 + 8, line302);
    QCOMPARE(edit.TopLine(), top);
    QCOMPARE(edit.CaretXY(), (TextPosition{1, 302}));
}

QTEST_MAIN(TstEditControl)
#include "tst_editcontrol.moc"
