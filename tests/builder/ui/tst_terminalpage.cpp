/*
 * Drives a TerminalPage through its public calls and checks the text, colours, signals and view
 * that result. The table in appends_data feeds appends, which plays a row as a series of calls on
 * a fresh page; the other slots script one situation each. The tests build their own page, so no
 * state passes between them. SetRunning is the switch on which the Stop button, the input line and
 * the choice of view depend, and the spies are attached before the input that should fire them.
 */
#include "builder/ui/serialmonitorpage.h"
#include "builder/ui/terminalpage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace Quilor;

// The Terminal page: how pieces of a device's text and the tool's own lines come together, in
// which colours, the Stop button, and the switch to the serial monitor.
class TestTerminalPage : public QObject
{
    Q_OBJECT

private slots:
    void appends_data();
    void appends();
    void colours();
    void stopButton();
    void typedLinesWhileRunning();
    void switchesToTheSerialMonitor();
};

void TestTerminalPage::appends_data()
{
    // Each step: 'T' for the device's bytes (each character one byte, as Latin-1), 'S' for a
    // status line, 'E' for an error, then text.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pieces continue a line")
        << QStringList{"THel", "Tlo\nwor", "Tld"} << "Hello\nworld";
    QTest::newRow("a partial line shows at once") << QStringList{"Tprompt> "} << "prompt> ";
    // The device's "abc" has no line end, so the page must break the line before the status; the
    // status then ends its own line, and "x" starts a fresh one.
    QTest::newRow("status after a half line gets its own")
        << QStringList{"Tabc", "Ssimavr ended", "Tx"} << "abc\nsimavr ended\nx";
    QTest::newRow("status after a whole line") << QStringList{"Tabc\n", "Sdone"} << "abc\ndone\n";
    // The CR closing one piece and the LF opening the next count as a single line end, so no empty
    // line appears between b and c. The CR before d has no LF and still breaks the line.
    QTest::newRow("CR LF split between pieces, a lone CR")
        << QStringList{"Ta\r\nb\r", "T\nc\rd"} << "a\nb\nc\nd";
    // The tab stays a tab while 0x01 becomes [01]. The space after \x01 also ends the hex escape:
    // a letter such as e would be read as another digit.
    QTest::newRow("control bytes as the serial monitor shows them")
        << QStringList{"Ttab\there\x01 end"} << "tab\there[01] end";
    // 0xFF never occurs in UTF-8 and shows as [FF], but 0xC3 opens a two-byte character that 0xA9
    // completes in the next piece, so the decoder has to carry its state from call to call.
    QTest::newRow("invalid UTF-8 as hex, valid as text")
        << QStringList{QString::fromLatin1("T\xff\xc3"), QString::fromLatin1("T\xa9!")}
        << QString::fromUtf8("[FF]\u00e9!");
    QTest::newRow("markup is text")
        << QStringList{"T<b>x</b>&amp;", "E<i>no</i>"} << "<b>x</b>&amp;\n<i>no</i>\n";
}

void TestTerminalPage::appends()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    TerminalPage page;
    for (const QString &step : steps) {
        const QString text = step.mid(1);
        // Latin-1 turns each character back into one byte, so \xff reaches the page as the byte
        // 0xFF and not as its two-byte UTF-8 form.
        if (step[0] == u'T')
            page.AppendBytes(text.toLatin1());
        else if (step[0] == u'S')
            page.AppendStatus(text);
        else
            page.AppendError(text);
    }
    QCOMPARE(page.Text(), shown);
    page.Clear();
    QCOMPARE(page.Text(), QString());
}

void TestTerminalPage::colours()
{
    TerminalPage page;
    page.AppendStatus(QStringLiteral("status"));
    page.AppendBytes("uart\x02\n");
    page.AppendError(QStringLiteral("error"));
    // Reads the first fragment only, the colour a line begins with; a line of several colours
    // needs the iterator used further down.
    const auto colourOf = [&](int line) {
        const QTextBlock block = page.TextView()->document()->findBlockByNumber(line);
        return block.begin().fragment().charFormat().foreground().color();
    };
    QCOMPARE(colourOf(0), QColor(128, 128, 128));
    // Compared with the view's own palette, so the check holds under a light or a dark theme.
    QCOMPARE(colourOf(1), page.TextView()->palette().color(QPalette::Text));
    QCOMPARE(colourOf(2), QColor(128, 0, 0));
    // The control byte in the serial monitor's grey.
    const QTextBlock uart = page.TextView()->document()->findBlockByNumber(1);
    QCOMPARE(uart.text(), QStringLiteral("uart[02]"));
    QTextBlock::iterator fragment = uart.begin();
    // Fragments are runs of one format: "uart" is the first, "[02]" the second.
    ++fragment;
    QCOMPARE(fragment.fragment().text(), QStringLiteral("[02]"));
    QCOMPARE(fragment.fragment().charFormat().foreground().color(), QColor(128, 128, 128));
}

void TestTerminalPage::stopButton()
{
    TerminalPage page;
    QSignalSpy stop(&page, &TerminalPage::stopRequested);
    QVERIFY(!page.StopButton()->isEnabled());
    page.SetRunning(true);
    QTest::mouseClick(page.StopButton(), Qt::LeftButton);
    QCOMPARE(stop.size(), 1);
    page.SetRunning(false);
    QVERIFY(!page.StopButton()->isEnabled());
}

void TestTerminalPage::typedLinesWhileRunning()
{
    TerminalPage page;
    QSignalSpy typed(&page, &TerminalPage::inputTyped);
    QVERIFY(!page.InputLine()->isEnabled() && !page.SendButton()->isEnabled());
    page.SetRunning(true);
    page.InputLine()->setText(QString::fromUtf8("h\u00e9"));
    QTest::keyClick(page.InputLine(), Qt::Key_Return);
    // The first line went out with the default ending, LF; index 3 makes the next one end in CR
    // LF.
    page.LineEndingBox()->setCurrentIndex(3);
    page.InputLine()->setText(QStringLiteral("x"));
    QTest::mouseClick(page.SendButton(), Qt::LeftButton);
    QCOMPARE(typed.size(), 2);
    QCOMPARE(typed.at(0).at(0).toByteArray(), QByteArray("h\xc3\xa9\n"));
    QCOMPARE(typed.at(1).at(0).toByteArray(), QByteArray("x\r\n"));
    QCOMPARE(page.InputLine()->text(), QString());
    page.SetRunning(false);
    page.InputLine()->setEnabled(true); // even so, nothing is sent once the run is over
    QTest::keyClick(page.InputLine(), Qt::Key_Return);
    QCOMPARE(typed.size(), 2);
}

void TestTerminalPage::switchesToTheSerialMonitor()
{
    TerminalPage page;
    // A child widget counts as visible only once its window is shown, so the visibility checks
    // need this.
    page.show();
    QCOMPARE(page.CurrentView(), TerminalPage::View::Simulator);
    QVERIFY(page.TextView()->isVisible() && !page.Serial().isVisible());
    QTest::mouseClick(page.ViewButton(TerminalPage::View::SerialPort), Qt::LeftButton);
    QCOMPARE(page.CurrentView(), TerminalPage::View::SerialPort);
    QVERIFY(page.Serial().isVisible() && !page.TextView()->isVisible());
    QVERIFY(page.ViewButton(TerminalPage::View::SerialPort)->isChecked());
    QVERIFY(!page.ViewButton(TerminalPage::View::Simulator)->isChecked());
    // A run that starts shows what it prints.
    page.SetRunning(true);
    QCOMPARE(page.CurrentView(), TerminalPage::View::Simulator);
    QVERIFY(page.ViewButton(TerminalPage::View::Simulator)->isChecked());
}

QTEST_MAIN(TestTerminalPage)
#include "tst_terminalpage.moc"
