/*
 * Tests the main window on its own, without a Workbench: which actions are enabled, what closing
 * asks and writes, what the first activation does, and how command line and help are handled. Each
 * test builds its own TMainForm together with a ScriptedAsker, whose answers are queued before the
 * step that asks and whose questions are read afterwards. Showing the form sets off the first
 * activation, which locates the tool chain, changes PATH and then deals with the command line.
 * Arguments, spies and a changed PATH therefore have to be in place before showAndSettle.
 */
#include "builder/ui/bottompanelcontroller.h"
#include "project/project.h"
#include "shell/apppaths.h"
#include "shell/settings.h"
#include "project/ui/closequery.h"
#include "shell/ui/helpwindow.h"
#include "app/ui/mainactions.h"
#include "app/ui/mainform.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

using namespace Quilor;

namespace {

// Waits until the window is on screen and then runs the pending events, so the work of the first
// activation is done when it returns. The QVERIFY leaves only this helper when it fails; the
// calling test carries on.
void showAndSettle(TMainForm &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
}

// Sorted, so the comparison does not depend on the order in which the actions are registered.
// Expected lists must be in alphabetical order too.
QStringList enabledNames(const TMainActions &actions, bool enabled)
{
    QStringList names;
    for (QAction *action : actions.All()) {
        if (action->isEnabled() == enabled)
            names << action->objectName();
    }
    names.sort();
    return names;
}

// A new project named `name` that would be saved as `fileName`, open and modified.
void openModifiedProject(TProject &project, const QString &name, const QString &fileName)
{
    // The two set-up calls come first, so the name, file name and modified state set below are the
    // ones that stand.
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    project.Name = name;
    project.FileName = fileName;
    project.IsOpen = true;
    project.SetModified(true);
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

    QByteArray m_path;
    QString m_folder;

private slots:
    // Runs before each test and each data row. Without the settings file every form starts from
    // its defaults, and tests can tell from the file's existence whether closing wrote it.
    void init()
    {
        m_path = qgetenv("PATH");
        m_folder = QDir::currentPath();
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    // Also runs after a failed test. Locating the tool chain puts folders in front of PATH, and a
    // project on the command line moves the working directory into a temporary folder; neither may
    // reach the next test.
    void cleanup()
    {
        qputenv("PATH", m_path);
        QDir::setCurrent(m_folder);
    }

    void enablingWithoutProjectAndEditor()
    {
        Test::ScriptedAsker asker;
        TMainForm form;
        showAndSettle(form);
        // This list and the next one together name every action in All(), so a new action has to
        // be added to one of them.
        QCOMPARE(enabledNames(*form.Actions, true),
                 QStringList({"ColumnMode", "FilePageSetup", "FilePrinterSetupCmd", "HelpContents",
                              "NewProject", "NewSource", "OpenFile", "OpenProject"}));
        QCOMPARE(
            enabledNames(*form.Actions, false),
            QStringList(
                {"Backup",   "Build",         "Clean",      "CloseFile",    "CloseProject",
                 "Compile",  "EditCopy",      "EditCut",    "EditDelete",   "EditPaste",
                 "EditRedo", "EditSelectAll", "EditUndo",   "FilePrintCmd", "FilePrintPreviewCmd",
                 "Find",     "FindNext",      "Make",       "Replace",      "Restore",
                 "SaveAll",  "SaveFile",      "SaveFileAs", "SaveProject",  "SaveProjectAs"}));
        QVERIFY(form.Exit1->isEnabled() && form.AboutMnu->isEnabled());
        // The wide toolbar buttons follow their actions.
        QVERIFY(!form.CompileBtn->isEnabled() && !form.MakeBtn->isEnabled());
        // Layout at start: no left pages, collapsed bottom panel without Compile and Close tabs.
        QVERIFY(form.PageControl1->isHidden());
        QVERIFY(!form.BottomPanel->isTabVisible(form.BottomPanel->indexOf(form.CompileSheet)));
        QVERIFY(!form.BottomPanel->isTabVisible(form.BottomPanel->indexOf(form.CloseSheet)));
        // The panel starts at its minimum height, while the controller already remembers 126 as a
        // separate value.
        QCOMPARE(form.CurrentBottomPanelHeight(), form.BottomPanel->minimumHeight());
        QCOMPARE(form.StatusPanels.size(), 6);
        QCOMPARE(form.BottomPanelCtl->RememberedHeight(), 126);
    }

    void editorStates_data()
    {
        // The two flags take opposite values in the rows, so each is tried both ways with just two
        // rows.
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("project");
        QTest::newRow("read-only with selection") << true << false;
        QTest::newRow("writable with project") << false << true;
    }
    void editorStates()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, project);
        Test::ScriptedAsker asker;
        TMainForm form;
        form.Project->IsOpen = project;
        // Gives Paste something to insert, so its state does not depend on what the clipboard held
        // before.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        // The editor state is passed in directly, so no editor has to be open. The third flag is
        // the only fixed one that is false, and Redo is the edit action that stays disabled in
        // both rows.
        form.UpdateActions(ActiveEditorState{readOnly, true, false, true});
        const TMainActions &a = *form.Actions;
        QVERIFY(a.EditCopy->isEnabled());
        QCOMPARE(a.EditCut->isEnabled(), !readOnly);
        QCOMPARE(a.EditDelete->isEnabled(), !readOnly);
        QCOMPARE(a.EditPaste->isEnabled(), !readOnly);
        QCOMPARE(a.EditUndo->isEnabled(), !readOnly);
        QVERIFY(!a.EditRedo->isEnabled());
        QVERIFY(a.Find->isEnabled() && a.EditSelectAll->isEnabled() && a.FilePrintCmd->isEnabled());
        QCOMPARE(a.Compile->isEnabled(), project);
        QCOMPARE(a.Make->isEnabled(), project);
        QCOMPARE(a.Backup->isEnabled(), project);
    }

    void closeWritesSettingsAndStartReadsThem()
    {
        {
            // The inner block destroys the first form before the second one is built, so the
            // values can travel only through the settings file.
            Test::ScriptedAsker asker;
            TMainForm form;
            QVERIFY(form.Config.ScanAvrLibc && form.Config.RecentFiles.isEmpty());
            showAndSettle(form);
            form.Config.RecentFiles = {QStringLiteral("/tmp/a.c")};
            form.Config.ScanAvrLibc = false;
            QVERIFY(form.close()); // nothing modified: no question
            QVERIFY(asker.questions.isEmpty());
        }
        const QByteArray text = Test::readBytes(SettingsFilePath());
        QVERIFY(text.contains("<Backups>FALSE</Backups>"));
        // The closing bracket is left out of the search text, so a tag with attributes after its
        // name matches as well.
        for (const QString &key : SettingsWriteOrder())
            QVERIFY2(text.contains(QByteArray(QByteArray("<") + key.toUtf8())), qPrintable(key));

        Test::ScriptedAsker asker;
        // This form is never shown, so the values must be there from construction, before any
        // activation.
        TMainForm again;
        QCOMPARE(again.Config.RecentFiles, QStringList{"/tmp/a.c"});
        QVERIFY(!again.Config.ScanAvrLibc);
        QCOMPARE(again.WinAvr.Folder, QStringLiteral("/usr"));
    }

    void saveModifiedItems_data()
    {
        // An answer of false cancels the question. A list means yes and holds one tick per item in
        // the order of the question text, project first and editor second: {false, true} saves the
        // editor alone.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("editorSaves");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("projectSaved");
        // Tells whether the editor's save function is called, not whether it succeeds. The last
        // row expects true here although saving fails.
        QTest::addColumn<bool>("editorSaved");
        QTest::newRow("cancel") << QVariant(false) << true << false << false << false;
        QTest::newRow("yes with nothing ticked")
            << QVariant(QVariantList{false, false}) << true << true << false << false;
        QTest::newRow("yes with both ticked")
            << QVariant(QVariantList{true, true}) << true << true << true << true;
        QTest::newRow("file that cannot be saved keeps the window")
            << QVariant(QVariantList{false, true}) << false << false << false << true;
    }
    void saveModifiedItems()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, editorSaves);
        QFETCH(bool, closes);
        QFETCH(bool, projectSaved);
        QFETCH(bool, editorSaved);
        QTemporaryDir dir;
        Test::ScriptedAsker asker;
        TMainForm form;
        TProject &project = *form.Project;
        openModifiedProject(project, QStringLiteral("blink"), dir.filePath(QStringLiteral("blink.qlr")));
        bool saveCalled = false;
        // Stands in for the open editors. The form asks this hook for the modified ones while
        // closing and calls save on those that are ticked; a false result keeps the window open.
        form.CloseHooks.modifiedEditors = [&] {
            ModifiedEditor editor;
            editor.fileName = dir.filePath(QStringLiteral("MAIN.C"));
            editor.caption = QStringLiteral("MAIN.C");
            editor.save = [&] {
                saveCalled = true;
                return editorSaves;
            };
            return QList<ModifiedEditor>{editor};
        };
        showAndSettle(form);
        asker.answers << answer;
        // QWidget::close() returns false when the window refuses the close event.
        QCOMPARE(form.close(), closes);
        QCOMPARE(asker.questions.size(), 1);
        // One line per item, in the same order as the ticks of the answer.
        QCOMPARE(asker.questions[0].text, ProjectItemHtml(QStringLiteral("blink")) + u'\n' +
                                              EditorItemHtml(dir.filePath(QStringLiteral("MAIN.C")),
                                                             QStringLiteral("MAIN.C")));
        QVERIFY(asker.questions[0].text.contains(QLatin1StringView("<IMG src=\"idx:4\"> MAIN.C")));
        QCOMPARE(QFile::exists(project.FileName), projectSaved);
        QCOMPARE(project.IsModified, !projectSaved);
        QCOMPARE(saveCalled, editorSaved);
        QCOMPARE(form.isVisible(), !closes);
        // The settings are written only when the window really closes; init() removed any earlier
        // file.
        QCOMPARE(QFile::exists(SettingsFilePath()), closes);
    }

    void projectThatCannotBeSavedKeepsTheWindow()
    {
        QTemporaryDir dir;
        Test::ScriptedAsker asker;
        TMainForm form;
        TProject &project = *form.Project;
        // The folder "gone" is never created, so writing the project fails. The < in the name
        // makes the error text show whether it is escaped, as a&lt;b.
        openModifiedProject(project, QStringLiteral("a<b"), dir.filePath(QStringLiteral("gone/a<b.qlr")));
        showAndSettle(form);
        // Two answers, used in turn: the tick that asks for the project to be saved, then Ok for
        // the error message.
        asker.answers << QVariant(QVariantList{true}) << MsgResult::Ok;
        QVERIFY(!form.close());
        QCOMPARE(asker.questions.size(), 2);
        QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
        QVERIFY(asker.questions[1].text.contains(QStringLiteral("<b>") +
                                                 project.FileName.toHtmlEscaped() + u"</b>"));
        QVERIFY(project.IsModified && form.isVisible());
    }

    void firstActivationOnce()
    {
        Test::ScriptedAsker asker;
        TMainForm form;
        QSignalSpy located(&form, &TMainForm::toolChainLocated);
        showAndSettle(form);
        QCOMPARE(located.size(), 1);
        QCOMPARE(form.WinAvr.Folder, QStringLiteral("/usr"));
        QVERIFY(form.WinAvr.IncludeFolders.contains(QStringLiteral("/usr/lib/avr/include/")));
        const QByteArray path = qgetenv("PATH");
        // The folders go in front of the old value: a PATH of /bin would become
        // /usr/bin:/usr/utils/bin:/bin.
        QCOMPARE(path, "/usr/bin:/usr/utils/bin:" + m_path);

        QEvent activation(QEvent::ActivationChange);
        // A second activation must not locate the tool chain again, or the two folders would be
        // put in front of PATH twice.
        QCoreApplication::sendEvent(&form, &activation);
        form.activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(located.size(), 1);
        QCOMPARE(qgetenv("PATH"), path);
        QVERIFY(asker.questions.isEmpty());
    }

    void withoutToolChainTheChooserIsAsked()
    {
        // No tool chain can be found along this PATH, so the form has to ask for the folder.
        qputenv("PATH", "/nowhere");
        Test::ScriptedAsker asker;
        asker.answers << QString(); // cancelled
        TMainForm form;
        showAndSettle(form);
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(asker.questions[0].kind, QStringLiteral("folder"));
        QVERIFY(asker.questions[0].text.contains(QLatin1StringView("<b>WinAVR</b> folder")));
        // Located becomes true even though no folder was chosen: it records that the search has
        // been made, not that it found something.
        QVERIFY(form.WinAvr.Located && form.WinAvr.Folder.isEmpty());
        QCOMPARE(qgetenv("PATH"), "/nowhere");
    }

    void commandLineProject()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("blink.qlr"));
        // The content hardly matters, since the form just emits openProjectRequested and nothing
        // in this test loads the file.
        Test::writeBytes(project, "<Project/>");
        Test::ScriptedAsker asker;
        TMainForm form;
        form.SetCommandLine({project});
        QStringList events;
        connect(&form, &TMainForm::toolChainLocated, &form,
                [&] { events << QStringLiteral("located"); });
        // Records the working directory at the moment of the signal, which shows that the form has
        // already changed to the project's folder by then.
        connect(&form, &TMainForm::openProjectRequested, &form,
                [&](const QString &path) { events << path << QDir::currentPath(); });
        showAndSettle(form);
        // The tool chain comes before the project request. The canonical path is compared because
        // the temporary folder may be reached through a symbolic link, which currentPath() shows
        // resolved.
        QCOMPARE(events, QStringList({"located", project, QDir(dir.path()).canonicalPath()}));
        QVERIFY(asker.questions.isEmpty());
    }

    void commandLineArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("questions");
        // The angle brackets in the name check that the message escapes it: <x> must appear as
        // &lt;x&gt;.
        QTest::newRow("missing file") << QStringList{"/no/such/<x>.qlr"} << 1;
        // Neither file exists, yet no error is expected: with two arguments the form does not look
        // at them as a project.
        QTest::newRow("two arguments open nothing") << QStringList{"/a.qlr", "/b.qlr"} << 0;
    }
    void commandLineArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, questions);
        Test::ScriptedAsker asker;
        // Queued for both rows, but used only in the one that asks.
        asker.answers << MsgResult::Ok;
        TMainForm form;
        form.SetCommandLine(arguments);
        QSignalSpy opened(&form, &TMainForm::openProjectRequested);
        showAndSettle(form);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(asker.questions.size(), questions);
        if (questions) {
            QCOMPARE(asker.questions[0].text,
                     QStringLiteral("File: <b>/no/such/&lt;x&gt;.qlr</b> not found!"));
            QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
            QCOMPARE(asker.questions[0].buttons, MsgButton::Ok);
        }
    }

    void helpContexts()
    {
        Test::ScriptedAsker asker;
        TMainForm form;
        form.HelpContentsExecute();
        // The help window is created as a child of the form, so it can be found from there.
        auto *help = form.findChild<THelpWindow *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->Browser->source().fragment(), QStringLiteral("contents"));
        QVERIFY(help->Browser->toPlainText().contains(QLatin1StringView("The project tree")));
        // The same window is used again: its browser moves from the contents to the section that
        // belongs to context 100.
        form.FormHelp(100);
        QCOMPARE(help->Browser->source().fragment(), QStringLiteral("project-tree"));
    }
};

// Supplies a main() with a QApplication, which the widgets need, and runs the private slots as
// tests.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
