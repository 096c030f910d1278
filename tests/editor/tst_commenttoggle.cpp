/*
 * Checks turning the lines of a selection into line comments and back, and the marker chosen for a
 * file name. A table row writes text and selection as one string: unmark takes the marks out, the
 * edit that ToggleLineComments returns is applied to the plain text, and mark puts the marks back
 * in, so one comparison covers the text, the anchor and the caret. A further test toggles twice
 * and expects the starting text and selection.
 */
#include "editor/commenttoggle.h"

#include <QTest>

using namespace Quilor;

namespace {

// The text with the selection marked: '[' the anchor, '|' the caret (one of them alone is both).
struct Marked
{
    QString text;
    // -1 means no mark seen yet, since 0 is a real position.
    qsizetype anchor = -1;
    qsizetype caret = -1;
};

Marked unmark(QString text)
{
    Marked m;
    // The index stays put after a mark is removed, so a stored position counts only the real text:
    // in "a;\nb|;" the caret is 4.
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'[') {
            m.anchor = i;
            text.remove(i, 1);
        } else if (text[i] == u'|') {
            m.caret = i;
            text.remove(i, 1);
        } else {
            ++i;
        }
    }
    if (m.anchor < 0)
        m.anchor = m.caret;
    if (m.caret < 0)
        m.caret = m.anchor;
    m.text = text;
    return m;
}

// Inserts the later mark first, because an insertion shifts what comes after it: for anchor 0 and
// caret 4, '|' goes in at 4 and then '[' at 0. The other order would put '|' one place too early.
QString mark(const QString &text, qsizetype anchor, qsizetype caret)
{
    QString marked = text;
    if (anchor == caret)
        return marked.insert(caret, u'|');
    if (anchor > caret)
        return marked.insert(anchor, u'[').insert(caret, u'|');
    return marked.insert(caret, u'|').insert(anchor, u'[');
}

} // namespace

class TestCommentToggle : public QObject
{
    Q_OBJECT

private slots:
    void toggle_data();
    void toggle();
    void twiceGivesTheTextBack();
    void marker_data();
    void marker();
};

void TestCommentToggle::toggle_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("after"); // empty: nothing to do

    QTest::newRow("caret line") << "a;\nb|;\nc;\n"
                                << "//"
                                << "a;\n// b|;\nc;\n";
    QTest::newRow("three lines, selection kept") << "[a;\nb;\nc|;\nd;\n"
                                                 << "//"
                                                 << "[// a;\n// b;\n// c|;\nd;\n";
    // The caret at 6 is the start of the third line, which therefore stays out; the two markers of
    // three characters before it move it to 12.
    QTest::newRow("whole lines: the line after is not touched") << "[a;\nb;\n|c;\n"
                                                                << "//"
                                                                << "[// a;\n// b;\n|c;\n";
    QTest::newRow("indented: at the smallest indentation") << "[    a;\n        b;|\n"
                                                           << "//"
                                                           << "[    // a;\n    //     b;|\n";
    QTest::newRow("empty lines stay empty") << "[a;\n\n  \nb;|"
                                            << "//"
                                            << "[// a;\n\n  \n// b;|";
    // A marker without a space after it counts too, and the blank line does not stop the
    // uncommenting.
    QTest::newRow("all commented: uncommented") << "[// a;\n  //b;\n\n// c;|\n"
                                                << "//"
                                                << "[a;\n  b;\n\nc;|\n";
    QTest::newRow("some commented: all commented") << "[// a;\nb;|\n"
                                                   << "//"
                                                   << "[// // a;\n// b;|\n";
    // The caret at 3 is between the slashes; when "// " goes it falls back to 2, where the removed
    // part began.
    QTest::newRow("caret inside the removed marker") << "  /|/ a;\n"
                                                     << "//"
                                                     << "  |a;\n";
    QTest::newRow("selection from the end up") << "|a;\nb;[\n"
                                               << "//"
                                               << "|// a;\n// b;[\n";
    QTest::newRow("CR LF lines") << "[a;\r\nb;|\r\n"
                                 << "//"
                                 << "[// a;\r\n// b;|\r\n";
    QTest::newRow("assembler") << "[  ldi r16, 1\n  out 0x05, r16|\n"
                               << ";"
                               << "[  ; ldi r16, 1\n  ; out 0x05, r16|\n";
    QTest::newRow("assembler uncommented") << "; nop|\n"
                                           << ";"
                                           << "nop|\n";
    QTest::newRow("only blank lines") << "[\n  \n|"
                                      << "//"
                                      << "";
    QTest::newRow("empty text") << "|"
                                << "//"
                                << "";
}

void TestCommentToggle::toggle()
{
    QFETCH(QString, before);
    QFETCH(QString, marker);
    QFETCH(QString, after);
    const Marked m = unmark(before);
    const std::optional<CommentEdit> edit = ToggleLineComments(m.text, m.anchor, m.caret, marker);
    // An empty expected text stands for no edit at all, so a row cannot ask for a result that is
    // itself empty.
    if (after.isEmpty()) {
        QVERIFY(!edit);
        return;
    }
    QVERIFY(edit);
    // start and end are positions in the old text, anchor and caret in the new one, so the marks
    // are put in after the replacement.
    const QString result =
        QString(m.text).replace(edit->start, edit->end - edit->start, edit->replacement);
    QCOMPARE(mark(result, edit->anchor, edit->caret), after);
}

void TestCommentToggle::twiceGivesTheTextBack()
{
    const QString text = QStringLiteral("int a;\n    a = 1;\n\n  // note\nreturn a;\n");
    // The caret sits before the last line end, so the last line is inside. The line that is
    // already a comment gets a second marker, and the second toggle must take off just one.
    const std::optional<CommentEdit> once = ToggleLineComments(text, 0, text.size() - 1, u"//");
    QVERIFY(once);
    QString commented = text;
    commented.replace(once->start, once->end - once->start, once->replacement);
    const std::optional<CommentEdit> twice =
        ToggleLineComments(commented, once->anchor, once->caret, u"//");
    QVERIFY(twice);
    commented.replace(twice->start, twice->end - twice->start, twice->replacement);
    QCOMPARE(commented, text);
    QCOMPARE(twice->anchor, 0);
    QCOMPARE(twice->caret, text.size() - 1);
}

void TestCommentToggle::marker_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("marker");
    QTest::newRow("C") << "/p/main.c"
                       << "//";
    QTest::newRow("header") << "/p/uart.h"
                            << "//";
    QTest::newRow("assembler") << "/p/start.S"
                               << ";";
    QTest::newRow("new text") << ""
                              << "//";
}

void TestCommentToggle::marker()
{
    QFETCH(QString, file);
    QFETCH(QString, marker);
    QCOMPARE(LineCommentMarker(file), marker);
}

QTEST_APPLESS_MAIN(TestCommentToggle)
#include "tst_commenttoggle.moc"
