/*
 * Runs the Program Device command, the programmer dialog and the serial monitor end to end, with a
 * real Workbench, the real tool chain and the real avrdude. A programming test opens a project,
 * stores programmer settings in the running Workbench's configuration, and only then triggers the
 * action, which builds first and starts avrdude afterwards. Results are read from both ends: the
 * bytes the device double received, and the progress window, log and recorded questions on the
 * user's side. A ScriptedAsker declared ahead of the Workbench supplies the answers and keeps the
 * questions, so a test can also prove that nothing was asked.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "builder/firmware.h"
#include "builder/processes.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/compileprogressform.h"
#include "builder/ui/programmerdialog.h"
#include "builder/ui/programview.h"
#include "builder/ui/serialmonitorpage.h"
#include "builder/ui/terminalpage.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "support/pseudoterminal.h"
#include "support/stk500device.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace Quilor;

// Lets ProgrammerSettings travel in a QVariant, which the test data table of refusedBeforeTheBuild
// needs for its column and for QFETCH.
Q_DECLARE_METATYPE(Quilor::ProgrammerSettings)

// Program Device pressed on the real main window: the build, avrdude against a device double on a
// pseudo-terminal, the progress window, the log pane and the serial monitor around it.
class TestProgramWiring : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of all tests, so the settings file is removed only here and not between
    // tests. A test that depends on particular programmer settings therefore has to store them
    // itself.
    void initTestCase()
    {
        Test::requireToolChain();
        Test::requireProgram(QStringLiteral("avrdude"));
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void programsAndReleasesTheMonitorPort();
    void eepromIsWrittenWhenAsked_data();
    void eepromIsWrittenWhenAsked();
    void failureShowsAvrdudesErrorLine();
    void cancelEndsAvrdude();
    void refusedBeforeTheBuild_data();
    void refusedBeforeTheBuild();
    void programmerDialogChoosesTheSettings();
    void serialMonitorCommandShowsThePage();

private:
    // Returns null when the window is not exposed or the project does not load. QVERIFY cannot be
    // used here because it returns without a value, so callers check the pointer themselves before
    // using it.
    std::unique_ptr<Workbench> open(const QString &project)
    {
        auto wb = std::make_unique<Workbench>();
        wb->Window().resize(1000, 700);
        wb->Window().show();
        if (!QTest::qWaitForWindowExposed(&wb->Window()) ||
            !Test::Probe(*wb).Commands().LoadProjectFile(project))
            return nullptr;
        return wb;
    }
    // Presses Program Device and waits for the run to end.
    static bool program(Workbench &wb, int timeoutMs = 60000)
    {
        // The spy has to exist before the trigger, because a signal emitted inside trigger() would
        // otherwise be missed and the wait would last the whole timeout. True means only that the
        // run ended: failed, cancelled and refused runs give true as well, so callers must check
        // the outcome separately.
        QSignalSpy ended(&Test::Probe(wb).Programmer(), &ProgramView::programEnded);
        Test::Probe(wb).Actions().ProgramDevice->trigger();
        // A refusal ends it before trigger() returns.
        return !ended.isEmpty() || ended.wait(timeoutMs);
    }
};

void TestProgramWiring::programsAndReleasesTheMonitorPort()
{
    // The example is copied because the build puts its output, such as blink.hex, beside the
    // project, and the source tree must stay unchanged.
    QTemporaryDir dir;
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
    Test::ScriptedAsker asker;
    auto wb = open(dir.filePath(QStringLiteral("blink.qlr")));
    QVERIFY(wb);
    Test::Stk500Device device;
    QVERIFY2(!device.portName().isEmpty(), qPrintable(device.error()));
    StoreProgrammerSettings(Test::Probe(*wb).Config(), {"arduino", device.portName(), 0, {}});

    // The Terminal page listens to another device.
    Test::PseudoTerminal monitored;
    QVERIFY(monitored.holdFarEnd());
    SerialMonitorPage &serial = Test::Probe(*wb).Terminal().Serial();
    serial.SetPortName(monitored.farName());
    QVERIFY2(serial.OpenPort(), qPrintable(serial.Message()));
    QList<std::pair<bool, bool>> changes; // connected, avrdude running
    // Connected after OpenPort(), so the first connection is not recorded. Each entry pairs the
    // new state with whether programming was busy at that moment, which is how the order of events
    // is checked later: {false, false} is the port being released before the run, {true, false}
    // its return once the run is over.
    connect(&serial, &SerialMonitorPage::ConnectionChanged, this, [&](bool connected) {
        changes.append({connected, Test::Probe(*wb).Programmer().IsBusy()});
    });

    // Nothing builds the images again, nor programs them twice, while avrdude writes them.
    QList<bool> buildable;
    // The action states are sampled inside the signal, the one moment known to lie within the run.
    // Comparing the list with exactly two false values also proves that programStarted came once:
    // no signal would leave it empty, and two would leave four entries.
    connect(&Test::Probe(*wb).Programmer(), &ProgramView::programStarted, this, [&] {
        buildable << Test::Probe(*wb).Actions().Make->isEnabled()
                  << Test::Probe(*wb).Actions().ProgramDevice->isEnabled();
    });

    QVERIFY(program(*wb));
    QVERIFY2(asker.questions.isEmpty(), qPrintable(asker.questions.value(0).text));
    QCOMPARE(buildable, (QList<bool>{false, false}));
    QVERIFY(Test::Probe(*wb).Actions().Make->isEnabled() &&
            Test::Probe(*wb).Actions().ProgramDevice->isEnabled());
    const QByteArray hex =
        Test::parseIntelHex(Test::readBytes(dir.filePath(QStringLiteral("blink.hex"))));
    // Guards the comparison below, since an empty image would equal left(0) of any flash content
    // and pass without proving anything.
    QVERIFY(hex.size() > 400);
    QCOMPARE(device.flash().left(hex.size()), hex);

    TCompileProgressForm *form = Test::Probe(*wb).Programmer().ProgressForm();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->lblStatus->text(), QStringLiteral("Done."));
    QVERIFY(form->ProgressBar->isVisible() && !form->lblErr->isVisible());
    QCOMPARE(form->ProgressBar->value(), 100);
    // Reading is the last stage the bar shows, so the run went past writing to reading the device
    // back.
    QCOMPARE(form->ProgressBar->text(), QStringLiteral("Reading 100%"));
    const QString log = Test::Probe(*wb).Panel().Log().text();
    QVERIFY2(log.contains(u"Writing | ##################################################") &&
                 log.endsWith(u" 0"),
             qPrintable(log));
    // The command line first, as in a terminal.
    QVERIFY2(
        log.startsWith(u"avrdude -p m328p -c arduino -P " + device.portName() + u" -x attempts=1 "),
        qPrintable(log));
    // Closed before avrdude ran, opened again after it.
    QCOMPARE(changes, (QList<std::pair<bool, bool>>{{false, false}, {true, false}}));
    QVERIFY(serial.IsConnected());

    // The device on the monitored port is heard again.
    QVERIFY(monitored.write("after\n"));
    // qWaitFor keeps the event loop running while the text makes its way from the pseudo-terminal
    // to the page. The whole content is compared, so stray output from the programming run would
    // fail the test too.
    QVERIFY(QTest::qWaitFor([&] { return serial.Output->toPlainText() == u"after\n"; }, 5000));
}

void TestProgramWiring::eepromIsWrittenWhenAsked_data()
{
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<QByteArray>("eepromStart"); // empty: avrdude did not run
    // 0x2a is 42, the initial value of the EEMEM variable in the test's source. For "no" the
    // expected byte is 0xff, what the device double holds when its EEPROM has not been written.
    // The explicit length of 1 makes each a single byte, distinct from the empty array of the
    // cancel row.
    QTest::newRow("yes") << MsgResult::Yes << QByteArray("\x2a", 1);
    QTest::newRow("no") << MsgResult::No << QByteArray("\xff", 1);
    QTest::newRow("cancel") << MsgResult::Cancel << QByteArray();
}

void TestProgramWiring::eepromIsWrittenWhenAsked()
{
    QFETCH(MsgResult, answer);
    QFETCH(QByteArray, eepromStart);
    const Test::FirmwareProject project("#include <avr/eeprom.h>\n"
                                        "uint8_t EEMEM value = 42;\n"
                                        "int main(void) { return eeprom_read_byte(&value); }\n");
    Test::ScriptedAsker asker;
    asker.answers = {answer};
    auto wb = open(project.project());
    QVERIFY(wb);
    Test::Stk500Device device;
    StoreProgrammerSettings(Test::Probe(*wb).Config(), {"arduino", device.portName(), 0, {}});
    // Holds for the cancel row too, because programEnded is emitted even when the question stops
    // the run before avrdude starts.
    QVERIFY(program(*wb));
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].text,
             QStringLiteral("<b>firmware_eeprom.hex</b> holds EEPROM data.\r\nWrite it to the "
                            "device's EEPROM too?"));
    // Cancel gives up the whole run, not just the EEPROM part: no progress window was created and
    // no flash byte was sent. "No" goes on below and still writes the flash.
    if (eepromStart.isEmpty()) {
        QVERIFY(!Test::Probe(*wb).Programmer().ProgressForm());
        QCOMPARE(device.flashBytesReceived(), 0);
        return;
    }
    QVERIFY(device.flashBytesReceived() > 0);
    QCOMPARE(device.eeprom().left(1), eepromStart);
    // Checked in both directions: the EEPROM file must show up in the log for Yes and must be
    // absent for No.
    QCOMPARE(Test::Probe(*wb).Panel().Log().text().contains(u"firmware_eeprom.hex"),
             answer == MsgResult::Yes);
}

// avrdude cannot open the port: the progress window says so and the log opens on avrdude's line.
void TestProgramWiring::failureShowsAvrdudesErrorLine()
{
    const Test::FirmwareProject project("int main(void) { for (;;) { } }\n");
    Test::ScriptedAsker asker;
    auto wb = open(project.project());
    QVERIFY(wb);
    // A path inside the project's temporary folder that nothing creates, so opening it fails at
    // once, and the full path can be matched in avrdude's message.
    const QString port = project.path(QStringLiteral("no-such-port"));
    StoreProgrammerSettings(Test::Probe(*wb).Config(), {"arduino", port, 0, {}});
    QVERIFY(program(*wb));
    TCompileProgressForm *form = Test::Probe(*wb).Programmer().ProgressForm();
    QVERIFY(form);
    QCOMPARE(form->lblStatus->text(), QStringLiteral("Programming failed."));
    QVERIFY2(form->lblMemoryNote->text().startsWith(u"avrdude OS error: cannot open port " + port),
             qPrintable(form->lblMemoryNote->text()));
    QsciScintilla &log = Test::Probe(*wb).Panel().Log();
    QVERIFY(Test::Probe(*wb).Panel().Controller().IsExpanded());
    // The cursor marks the line the log was opened on. Scintilla returns a line together with its
    // line ending, hence the trimming before it is compared with the note in the progress window.
    int line = 0, index = 0;
    log.getCursorPosition(&line, &index);
    QCOMPARE(log.text(line).trimmed(), form->lblMemoryNote->text());
    QVERIFY(asker.questions.isEmpty());
}

// A device that never answers keeps avrdude trying for about a minute; the progress window's
// Cancel ends it at once.
void TestProgramWiring::cancelEndsAvrdude()
{
    const Test::FirmwareProject project("int main(void) { for (;;) { } }\n");
    Test::ScriptedAsker asker;
    auto wb = open(project.project());
    QVERIFY(wb);
    Test::Stk500Device::Options options;
    options.answerCommands = 0;
    Test::Stk500Device device(options);
    StoreProgrammerSettings(Test::Probe(*wb).Config(), {"arduino", device.portName(), 0, {}});
    // Both spies are set up before the trigger. started.wait() counts only signals that arrive
    // after it is called, so this relies on trigger() returning while the build is still going on;
    // the long timeout covers that build.
    QSignalSpy started(&Test::Probe(*wb).Programmer(), &ProgramView::programStarted);
    QSignalSpy ended(&Test::Probe(*wb).Programmer(), &ProgramView::programEnded);
    Test::Probe(*wb).Actions().ProgramDevice->trigger();
    QVERIFY(started.wait(60000));
    TCompileProgressForm *form = Test::Probe(*wb).Programmer().ProgressForm();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->btnClose->text(), QStringLiteral("Cancel"));
    // programStarted alone does not show that the process exists yet. Waiting until a process
    // names the port makes sure Cancel meets a running avrdude, and gives meaning to the empty
    // list expected at the end.
    QVERIFY(QTest::qWaitFor([&] { return !Test::processesNaming(device.portName()).isEmpty(); }));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->btnClose, Qt::LeftButton);
    QVERIFY(ended.wait(10000));
    // The limit is tighter than the 10 seconds allowed for the wait and far below the minute
    // avrdude would take by itself, so an avrdude that merely gave up cannot pass for a cancelled
    // one.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(form->lblStatus->text(), QStringLiteral("Aborted"));
    QCOMPARE(Test::processesNaming(device.portName()), QList<qint64>());
    QVERIFY(asker.questions.isEmpty());
}

void TestProgramWiring::refusedBeforeTheBuild_data()
{
    QTest::addColumn<ProgrammerSettings>("programmer");
    QTest::addColumn<QString>("message");
    // The name contains markup on purpose: the message is rich text, so <b> must appear as
    // &lt;b&gt; rather than turn the text bold. A port is filled in so that the name is the only
    // thing left to refuse.
    QTest::newRow("unknown programmer")
        << ProgrammerSettings{"nosuch<b>", "/dev/null", 0, {}}
        << QStringLiteral("avrdude does not know the programmer &quot;nosuch&lt;b&gt;&quot;: "
                          "choose one in Options \u2192 Programmer\u2026.");
    // avrdude would wait on /dev/ttyS0 for a minute.
    QTest::newRow("no port for a serial programmer")
        << ProgrammerSettings{"arduino", "", 0, {}}
        << QStringLiteral("Choose the port the programmer is on: Options \u2192 Programmer\u2026");
}

void TestProgramWiring::refusedBeforeTheBuild()
{
    QFETCH(ProgrammerSettings, programmer);
    QFETCH(QString, message);
    const Test::FirmwareProject project("int main(void) { for (;;) { } }\n");
    Test::ScriptedAsker asker;
    asker.answers = {MsgResult::Ok};
    auto wb = open(project.project());
    QVERIFY(wb);
    StoreProgrammerSettings(Test::Probe(*wb).Config(), programmer);
    // The refusal is emitted within trigger(), so program() finds the spy already filled and does
    // not wait.
    QVERIFY(program(*wb));
    QCOMPARE(asker.questions.size(), 1);
    QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
    QCOMPARE(asker.questions[0].text, message);
    QVERIFY(!Test::Probe(*wb).Programmer().ProgressForm());
    // Said before the build: nothing was made.
    QVERIFY(!QFile::exists(project.elf()));
}

void TestProgramWiring::programmerDialogChoosesTheSettings()
{
    {
        // The inner scope destroys the first Workbench and its asker before the second pair is
        // created, so the second can know the choice only from what was stored.
        Test::ScriptedAsker asker;
        auto wb = std::make_unique<Workbench>();
        wb->Window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&wb->Window()));
        bool shown = false;
        // Queued before the trigger because the modal dialog blocks trigger() until it is closed;
        // the timer then fires in the dialog's own event loop. A failing QVERIFY in the lambda
        // leaves only the lambda, so the flag tells the test whether the dialog was found.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<ProgrammerDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = true;
            // The search text is set first, so the entry has to be found and selected while the
            // list is filtered.
            dialog->SearchEdit->setText(QStringLiteral("usbasp"));
            const QList<QTreeWidgetItem *> found =
                dialog->ProgrammerList->findItems(QStringLiteral("usbasp"), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            dialog->ProgrammerList->setCurrentItem(found[0]);
            dialog->PortBox->setCurrentText(QStringLiteral("/dev/ttyUSB7"));
            dialog->accept();
        });
        Test::Probe(*wb).Actions().ProgrammerOptions->trigger();
        QVERIFY(shown);
        QCOMPARE(ProgrammerSettingsOf(Test::Probe(*wb).Config()),
                 (ProgrammerSettings{"usbasp", "/dev/ttyUSB7", 0, {}}));
        // The monitor follows the programmer's port.
        QCOMPARE(Test::Probe(*wb).Terminal().Serial().PortName(), QStringLiteral("/dev/ttyUSB7"));
        QVERIFY(wb->Window().close());
    }
    Test::ScriptedAsker asker;
    Workbench again;
    QCOMPARE(ProgrammerSettingsOf(Test::Probe(again).Config()),
             (ProgrammerSettings{"usbasp", "/dev/ttyUSB7", 0, {}}));
    QCOMPARE(Test::Probe(again).Terminal().Serial().PortName(), QStringLiteral("/dev/ttyUSB7"));
}

// The Terminal page is hidden until something uses it; the command brings it up on the serial
// port, ready for the port to be typed, or a line once connected.
void TestProgramWiring::serialMonitorCommandShowsThePage()
{
    Test::ScriptedAsker asker;
    Workbench wb;
    wb.Window().show();
    // Waits for an active window, not just an exposed one, because hasFocus() is false for widgets
    // in a window that is not active.
    QVERIFY(QTest::qWaitForWindowActive(&wb.Window()));
    TerminalPage &terminal = Test::Probe(wb).Terminal();
    SerialMonitorPage &serial = terminal.Serial();
    QVERIFY(!terminal.isVisible());
    Test::Probe(wb).Actions().SerialMonitor->trigger();
    QVERIFY(terminal.isVisible());
    QCOMPARE(terminal.CurrentView(), TerminalPage::View::SerialPort);
    // Without a connection the focus goes to the port box. Once connected, the same command puts
    // it in the input line, as checked further down.
    QVERIFY(serial.PortBox->hasFocus());

    Test::PseudoTerminal device;
    QVERIFY(device.holdFarEnd());
    serial.SetPortName(device.farName());
    QTest::mouseClick(serial.ConnectButton, Qt::LeftButton);
    QVERIFY2(serial.IsConnected(), qPrintable(serial.Message()));
    QVERIFY(serial.Input->hasFocus());
    // Moves to another view first, so the second trigger has to switch back and not merely leave
    // the page as it was.
    terminal.ShowView(TerminalPage::View::Simulator);
    Test::Probe(wb).Actions().SerialMonitor->trigger();
    QCOMPARE(terminal.CurrentView(), TerminalPage::View::SerialPort);
    QVERIFY(serial.Input->hasFocus());
    QTest::keyClicks(serial.Input, QStringLiteral("hello"));
    QTest::keyClick(serial.Input, Qt::Key_Return);
    QByteArray arrived;
    // QTRY_COMPARE evaluates the expression again on each attempt, so += collects bytes that
    // arrive in pieces, for example "hel" and then "lo\n". The Return key is what adds the
    // newline.
    QTRY_COMPARE((arrived += device.read(64, 10)), QByteArray("hello\n"));
}

// The class is declared in a source file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestProgramWiring)
#include "tst_programwiring.moc"
