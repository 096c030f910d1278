#include "builder/ui/serialmonitorpage.h"
#include "support/pseudoterminal.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <thread>

using namespace Quilor;

namespace {

// A page connected to a fresh pseudo-terminal: the test plays the device at its near end.
struct Connected
{
    // Members are destroyed in reverse order, so the page goes first and the device still exists
    // while its port is being closed.
    Test::PseudoTerminal device;
    SerialMonitorPage page;

    bool open()
    {
        page.SetPortName(device.farName());
        page.SetBaudRate(115200);
        return page.OpenPort();
    }
    QString shown() const { return page.Output->toPlainText(); }
};

// The text of the fragments drawn in `colour`.
QStringList fragmentsIn(const QPlainTextEdit &edit, const QColor &colour)
{
    QStringList found;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().foreground().color() == colour)
                found << it.fragment().text();
        }
    }
    return found;
}

} // namespace

class TestSerialMonitorPage : public QObject
{
    Q_OBJECT

private slots:
    void receivesAsBytesArrive()
    {
        Connected c;
        QVERIFY2(c.open(), qPrintable(c.page.Message()));
        QVERIFY(c.page.Message().contains(u"at 115200 baud"));
        QCOMPARE(c.page.ConnectButton->text(), QStringLiteral("Disconnect"));
        QVERIFY(!c.page.PortBox->isEnabled() && c.page.Input->isEnabled());

        // The euro sign is E2 82 AC in UTF-8. Only its first two bytes are sent, and they must be
        // held back until the third arrives.
        QVERIFY(c.device.write("tick \xe2\x82"));
        // Waiting here makes sure the first piece was handled alone; otherwise both writes could
        // arrive as one and the split would go untested.
        QTRY_COMPARE(c.shown(), QStringLiteral("tick "));
        // AC completes the character, FF can never occur in UTF-8 and is shown as grey hex, and CR
        // LF becomes a single line break.
        QVERIFY(c.device.write("\xac\xff\r\nnext"));
        QTRY_COMPARE(c.shown(), QString::fromUtf8("tick €[FF]\nnext"));
        QCOMPARE(fragmentsIn(*c.page.Output, QColor(128, 128, 128)), QStringList{"[FF]"});
    }

    void sendsTypedLines_data()
    {
        QTest::addColumn<LineEnding>("ending");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("CR LF") << LineEnding::CRLF << QByteArray("ping 1\r\n");
        QTest::newRow("none") << LineEnding::None << QByteArray("ping 1");
    }

    void sendsTypedLines()
    {
        QFETCH(LineEnding, ending);
        QFETCH(QByteArray, sent);
        Connected c;
        QVERIFY(c.open());
        c.page.SetLineEnding(ending);
        QCOMPARE(c.page.CurrentLineEnding(), ending);
        QTest::keyClicks(c.page.Input, QStringLiteral("ping 1"));
        QTest::keyClick(c.page.Input, Qt::Key_Return);
        QVERIFY(c.page.Input->text().isEmpty());
        QByteArray arrived;
        // The macro evaluates its expression repeatedly, so each try appends whatever has arrived
        // since the last one and a line delivered in pieces still compares equal.
        QTRY_COMPARE((arrived += c.device.read(64, 10)), sent);
    }

    void portThatVanishes()
    {
        Connected c;
        QVERIFY(c.open());
        // The spy is created after opening, so the single signal it counts is the one for the
        // loss.
        QSignalSpy changed(&c.page, &SerialMonitorPage::ConnectionChanged);
        QElapsedTimer clock;
        clock.start();
        c.device.close();
        QTRY_VERIFY_WITH_TIMEOUT(!c.page.IsConnected(), 3000);
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(c.page.Message(), u"The connection to " + c.device.farName() +
                                       u" ended: the device is no longer there.");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toBool(), false);
        QCOMPARE(c.page.ConnectButton->text(), QStringLiteral("Connect"));
        QVERIFY(!c.page.Input->isEnabled() && c.page.PortBox->isEnabled());
    }

    void portThatCannotBeOpened()
    {
        SerialMonitorPage page;
        page.SetPortName(QStringLiteral("/dev/quilor-no-such-port"));
        QVERIFY(!page.OpenPort());
        QVERIFY2(page.Message().startsWith(u"Cannot open /dev/quilor-no-such-port: "),
                 qPrintable(page.Message()));
        QVERIFY(!page.IsConnected());
        // The next attempt is not held back by the last error.
        Test::PseudoTerminal device;
        page.SetPortName(device.farName());
        // The same page object is used again on purpose, to show that a failed attempt leaves no
        // state that blocks the next one.
        QVERIFY2(page.OpenPort(), qPrintable(page.Message()));
    }

    void releasedForProgramming()
    {
        Connected c;
        QVERIFY(c.device.holdFarEnd()); // the device stays while the port is closed
        QVERIFY(c.open());
        // ReleasePort remembers whether the port was open, and ResumePort reopens it only in that
        // case. The second half of the test closes the port first, so there is nothing to resume.
        c.page.ReleasePort();
        QVERIFY(!c.page.IsConnected());
        c.page.ResumePort();
        QVERIFY2(c.page.IsConnected(), qPrintable(c.page.Message()));
        QVERIFY(c.device.write("back\n"));
        QTRY_COMPARE(c.shown(), QStringLiteral("back\n"));

        // A port that was not connected stays closed.
        c.page.ClosePort();
        c.page.ReleasePort();
        c.page.ResumePort();
        QVERIFY(!c.page.IsConnected());
    }

    void chattyDeviceKeepsTheNewestLines()
    {
        Connected c;
        QVERIFY(c.open());
        constexpr int lines = kSerialMaxLines + 50;
        QByteArray flood;
        for (int i = 1; i <= lines; ++i)
            flood += "line " + QByteArray::number(i) + '\n';
        // The pseudo-terminal holds a few kilobytes: the device writes while the page reads.
        std::thread writer([&] { c.device.write(flood); });
        QTRY_VERIFY_WITH_TIMEOUT(c.shown().endsWith(QStringLiteral("line %1\n").arg(lines)), 20000);
        writer.join();
        QTextDocument *document = c.page.Output->document();
        QCOMPARE(document->blockCount(), kSerialMaxLines);
        // The last block is the empty line after the last line end.
        QCOMPARE(document->firstBlock().text(),
                 QStringLiteral("line %1").arg(lines - kSerialMaxLines + 2));
    }

    void binaryFloodKeepsTheNewestText()
    {
        // Bytes of every value, most shown as hex: every byte in order, and no more text kept
        // than the cap, the oldest lines gone.
        Connected c;
        QVERIFY(c.open());
        QByteArray flood(600 * 1000, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char &b : flood)
            b = char(random.bounded(256));
        flood += "\nEND\n";
        SerialDecodeState state;
        QString expected;
        for (const SerialSegment &segment : DecodeSerialBytes(flood, state))
            expected += segment.text;
        std::thread writer([&] { c.device.write(flood); });
        QTRY_VERIFY_WITH_TIMEOUT(c.shown().endsWith(QStringLiteral("\nEND\n")), 30000);
        writer.join();
        // Drawn less often while the device was ahead, and drawn again once the page caught up.
        QVERIFY(c.page.Output->viewport()->updatesEnabled());
        const QString shown = c.shown();
        QVERIFY2(shown.size() <= kSerialMaxCharacters, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.size() > kSerialMaxCharacters - 2 * kSerialMaxColumns);
        // Hex runs are bracketed as they arrive, so only the brackets and blanks may differ; the
        // plain text of the view shows a no-break space as a blank, and the line and paragraph
        // separators as line ends.
        const auto bare = [](QString text) {
            return text.remove(u'[')
                .remove(u']')
                .remove(u' ')
                .remove(QChar::Nbsp)
                .replace(QChar::LineSeparator, u'\n')
                .replace(QChar::ParagraphSeparator, u'\n');
        };
        QVERIFY(bare(expected).endsWith(bare(shown)));
        QVERIFY(bare(expected).contains(
            u'\n' + bare(c.page.Output->document()->firstBlock().text()) + u'\n'));
    }
};

QTEST_MAIN(TestSerialMonitorPage)
#include "tst_serialmonitorpage.moc"
