/*
 * Exercises the assembled main window as a user meets it: action states, menus and keys, closing
 * with unsaved work, settings and recovery across restarts, command-line arguments, tool chain
 * lookup, title and help. Test::Probe gives access to the parts of a Workbench, and a
 * ScriptedAsker, constructed before the Workbench, supplies queued dialog answers and records the
 * questions. Restarts are played by building another Workbench in the same process, which reads
 * the files the previous one left. Those files, PATH and the current folder are state shared by
 * the whole process, so init() and cleanup() reset the settings file and restore the other two
 * around each test.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "builder/ui/bottompanelcontroller.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/logpopupmenu.h"
#include "cli/terminationsignals.h"
#include "editor/highlightattributes.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "project/ui/closequery.h"
#include "project/ui/projectcommands.h"
#include "project/ui/projecttreeeditor.h"
#include "project/ui/projecttreeview.h"
#include "shell/apppaths.h"
#include "shell/colorvalue.h"
#include "shell/settings.h"
#include "shell/ui/helpwindow.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"
#include "tools/editoroptions.h"
#include "tools/ui/findform.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utility>

using namespace Quilor;

namespace {

// Processing the pending events lets the work that follows the first showing finish before the
// caller looks at the window. A failed QVERIFY here is recorded as a failure but returns from this
// helper alone, so the calling test goes on.
void showAndSettle(TMainForm &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
}

// Shows the window, makes it the active one and opens `path` in an editor, as a user at the
// keyboard has it; null when the file did not open.
TEditor *openInActiveWindow(Workbench &wb, const QString &path)
{
    TMainForm &form = wb.Window();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return nullptr;
    // An exposed window need not be the active one, and Qt delivers shortcuts and keyboard focus
    // by the active window. Tests that send real keys would otherwise depend on which window
    // happens to be in front.
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return nullptr;
    Test::Probe(wb).Editors().OpenFileByPath(path);
    return Test::Probe(wb).Editors().ActiveEditor();
}

// Comparing with `enabled` lets one function produce both halves of the actions. The names are
// sorted so that the expected lists do not depend on the order in which All() returns the actions.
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
    // Nothing is written to disk here. FileName is just the target of a later save, so a test can
    // tell from the file's existence whether the project was saved. The modified flag is set last,
    // so no earlier step of the set-up can leave it cleared.
    project.BuildProjectSkeleton();
    project.ApplyNewProjectDefaults();
    project.Name = name;
    project.FileName = fileName;
    project.IsOpen = true;
    project.SetModified(true);
}

// How many receivers an action's triggered and toggled signals have. A member pointer taken in a
// class of our own is the public way to reach QObject::receivers() of another object.
class ReceiverCount : public QObject
{
public:
    static int of(const QAction *action)
    {
        // receivers() is protected in QObject. Named through the derived class it is accessible,
        // yet the pointer's type is still a member of QObject, so it can be applied to a QAction
        // that is no ReceiverCount. Both signals are added up, as a checkable action may be
        // handled through toggled alone.
        const auto receivers = &ReceiverCount::receivers;
        return (action->*receivers)(SIGNAL(triggered(bool))) +
               (action->*receivers)(SIGNAL(toggled(bool)));
    }
};

// Qt's own widgets connect to the actions they show; how many each kind adds is measured on a spare
// action, not assumed, so a new Qt does not turn the count into a false alarm.
struct QtReceivers
{
    // Receivers that one widget of each kind, or membership in a group, adds to an action. All
    // values come from measure(); with the zeros of a default object of() would count Qt's own
    // connections as handlers of the program.
    int menu = 0;
    int toolButton = 0;
    int toolBar = 0;
    int otherWidget = 0;
    int group = 0;

    // Attaches one spare action to each kind of widget in turn and notes by how much its receiver
    // count grows. The widgets are locals of the whole function on purpose: destroying one early
    // would drop its connections and falsify the next difference.
    static QtReceivers measure()
    {
        QtReceivers share;
        QAction probe;
        int counted = 0;
        // Returns the growth since the previous call and remembers the new total. With counted at
        // 2 and a present total of 5, exchange() stores 5 and hands back 2, so the result is 3.
        auto added = [&] {
            const int now = ReceiverCount::of(&probe);
            return now - std::exchange(counted, now);
        };
        QMenu menu;
        menu.addAction(&probe);
        share.menu = added();
        QToolButton button;
        button.setDefaultAction(&probe);
        share.toolButton = added();
        QToolBar bar; // shows the action on a tool button of its own
        bar.addAction(&probe);
        // The bar creates a tool button for the action, and of() meets that button as an
        // associated object of its own. Its share is taken off here so it is not counted twice: if
        // adding to the bar brings 4 receivers and a button accounts for 3, the bar itself keeps
        // 1.
        share.toolBar = added() - share.toolButton;
        QWidget widget;
        widget.addAction(&probe);
        share.otherWidget = added();
        QActionGroup group(nullptr);
        group.addAction(&probe);
        share.group = added();
        return share;
    }

    // Gives the number of receivers the action would have if nothing but Qt's own widgets were
    // connected to it. An action shown in two menus and on a tool button gets twice the menu share
    // plus the button share; the group share is added at most once, since an action has at most
    // one group.
    int of(const QAction *action) const
    {
        int count = action->actionGroup() ? group : 0;
        for (const QObject *shown : action->associatedObjects()) {
            if (qobject_cast<const QMenu *>(shown))
                count += menu;
            else if (qobject_cast<const QToolButton *>(shown))
                count += toolButton;
            else if (qobject_cast<const QToolBar *>(shown))
                count += toolBar;
            else
                count += otherWidget;
        }
        return count;
    }
};

} // namespace

class TestWorkbench : public QObject
{
    Q_OBJECT

    QByteArray m_path;
    // The folder before the test, kept like PATH because a Workbench changes both: opening a
    // project moves the current folder, and finding the tool chain extends PATH.
    QString m_folder;

private slots:
    // Runs before each test and before each data row. Without the settings file a new Workbench
    // starts from defaults, which tests such as closeWritesSettingsAndStartReadsThem() check
    // first; a file left by an earlier test would change the starting point.
    void init()
    {
        m_path = qgetenv("PATH");
        m_folder = QDir::currentPath();
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    // Runs after a failed test too. Without it PATH would grow with each Workbench that finds the
    // tool chain, and the "/nowhere" of withoutToolChainTheChooserIsAsked() would reach the tests
    // after it.
    void cleanup()
    {
        qputenv("PATH", m_path);
        QDir::setCurrent(m_folder);
    }

    void debugWindowsComeBack()
    {
        Test::ScriptedAsker asker;
        Workbench wb;
        TMainForm &form = wb.Window();
        showAndSettle(form);
        QList<QDockWidget *> docks;
        // The search covers all descendants of the window, so docks without an object name are
        // left out before counting.
        for (QDockWidget *dock : form.findChildren<QDockWidget *>())
            if (!dock->objectName().isEmpty())
                docks << dock;
        // The check also guards the fixed indices 2 and 5 used further down.
        QCOMPARE(docks.size(), 6);
        for (QDockWidget *dock : docks)
            QVERIFY2(dock->isHidden(), qPrintable(dock->objectName()));
        // Closed by the user (one by one) while no session runs, they come back from the menu.
        Test::Probe(wb).Actions().DebugWindows->trigger();
        for (QDockWidget *dock : docks)
            QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
        // Just two of the six are closed, so the second trigger has to bring those back and at the
        // same time leave the four open ones alone. An action that merely toggled the windows
        // would fail here.
        docks[2]->close();
        docks[5]->close();
        QVERIFY(!docks[2]->isVisible() && !docks[5]->isVisible());
        Test::Probe(wb).Actions().DebugWindows->trigger();
        for (QDockWidget *dock : docks)
            QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
        QMenu *debugMenu = form.findChild<QMenu *>(QStringLiteral("DebugMnu"));
        QVERIFY(debugMenu && debugMenu->actions().contains(Test::Probe(wb).Actions().DebugWindows));
    }

    void enablingWithoutProjectAndEditor()
    {
        Test::ScriptedAsker asker;
        Workbench wb;
        TMainForm &form = wb.Window();
        showAndSettle(form);
        // The two lists together must name every action of All() exactly, so an action added there
        // has to be entered in one of them. The state tested is a fresh window with no file and no
        // project.
        QCOMPARE(enabledNames(Test::Probe(wb).Actions(), true),
                 QStringList({"ColumnMode", "DebugWindows", "FilePageSetup", "FilePrinterSetupCmd",
                              "HelpContents", "NewProject", "NewSource", "OpenFile", "OpenProject",
                              "SerialMonitor"}));
        QCOMPARE(enabledNames(Test::Probe(wb).Actions(), false), QStringList({"Backup",
                                                                              "Build",
                                                                              "Clean",
                                                                              "CloseFile",
                                                                              "CloseProject",
                                                                              "Compile",
                                                                              "DebugPause",
                                                                              "DebugRunToCursor",
                                                                              "DebugStart",
                                                                              "DebugStepInto",
                                                                              "DebugStepOut",
                                                                              "DebugStepOver",
                                                                              "DebugStop",
                                                                              "EditCopy",
                                                                              "EditCut",
                                                                              "EditDelete",
                                                                              "EditPaste",
                                                                              "EditRedo",
                                                                              "EditSelectAll",
                                                                              "EditUndo",
                                                                              "FilePrintCmd",
                                                                              "FilePrintPreviewCmd",
                                                                              "Find",
                                                                              "FindInFiles",
                                                                              "FindNext",
                                                                              "FindUsages",
                                                                              "GoToDeclaration",
                                                                              "GoToDefinition",
                                                                              "GotoLine",
                                                                              "Make",
                                                                              "NavigateBack",
                                                                              "NavigateForward",
                                                                              "ProgramDevice",
                                                                              "QuickOpen",
                                                                              "Replace",
                                                                              "Restore",
                                                                              "RunSimulator",
                                                                              "SaveAll",
                                                                              "SaveFile",
                                                                              "SaveFileAs",
                                                                              "SaveProject",
                                                                              "SaveProjectAs",
                                                                              "SwitchHeaderSource",
                                                                              "ToggleBreakpoint",
                                                                              "ToggleComment"}));
        // Exit and About appear in neither list because All() does not contain them, so they are
        // checked on their own.
        QVERIFY(Test::Probe(wb).Actions().Exit->isEnabled() &&
                Test::Probe(wb).Actions().About->isEnabled());
        // The wide toolbar buttons follow their actions.
        QVERIFY(!form.findChild<QToolButton *>("CompileBtn")->isEnabled());
        QVERIFY(!form.findChild<QToolButton *>("MakeBtn")->isEnabled());
        // Layout at start: no left pages, collapsed bottom panel without Compile and Close tabs.
        QVERIFY(form.findChild<QTabWidget *>("PageControl1")->isHidden());
        // A collapsed panel is recognised by its height being the minimum height. The height it
        // will open to is kept separately by the controller, and the last check finds it at 126
        // although the panel is not that tall now.
        QTabWidget *bottom = Test::Probe(wb).Panel().Panel();
        QVERIFY(!bottom->isTabVisible(bottom->indexOf(form.findChild<QWidget *>("CompileSheet"))));
        QVERIFY(!bottom->isTabVisible(bottom->indexOf(form.findChild<QWidget *>("CloseSheet"))));
        QCOMPARE(bottom->height(), bottom->minimumHeight());
        // The pattern accepts the prefix followed by exactly one digit, so labels nested elsewhere
        // under longer names are not counted.
        QCOMPARE(form.findChildren<QLabel *>(QRegularExpression("^StatusPanel\\d$")).size(), 6);
        QCOMPARE(Test::Probe(wb).Panel().Controller().RememberedHeight(), 126);
    }

    // The rows vary read-only and project together. In the read-only row Copy alone stays enabled,
    // since Cut, Paste and Undo would change the text.
    void editorStates_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("project");
        // Copy, Cut, Paste, Undo as the rule enables them (the clipboard holds text, the editor
        // can undo and has a selection).
        QTest::addColumn<QList<bool>>("editing");
        QTest::newRow("read-only with selection")
            << true << false << QList<bool>{true, false, false, false};
        QTest::newRow("writable with project")
            << false << true << QList<bool>{true, true, true, true};
    }
    // Works on a bare TMainActions without a window: UpdateActions() is handed the editor state
    // and the project flag directly. The other three fields of the state are the same in both
    // rows, so a difference between the rows comes from `readOnly` or `project`.
    void editorStates()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, project);
        QFETCH(QList<bool>, editing);
        TMainActions a;
        // Paste depends on the clipboard holding text, so it is filled before UpdateActions() and
        // does not depend on what the desktop left there.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        a.UpdateActions(ActiveEditorState{readOnly, true, false, true}, project);
        QCOMPARE(a.Compile->isEnabled(), project);
        QCOMPARE(a.Make->isEnabled(), project);
        QCOMPARE(a.Backup->isEnabled(), project);
        QCOMPARE(a.Restore->isEnabled(), project);
        QVERIFY(a.SaveFile->isEnabled() == false);
        QVERIFY(a.FilePrintCmd->isEnabled() && a.FilePrintPreviewCmd->isEnabled());
        const QList<bool> enabled = {a.EditCopy->isEnabled(), a.EditCut->isEnabled(),
                                     a.EditPaste->isEnabled(), a.EditUndo->isEnabled()};
        QCOMPARE(enabled, editing);
        QVERIFY(!a.EditRedo->isEnabled());
        // Delete changes the text just as Cut does, so it has to share Cut's state in both rows:
        // off when read-only, on when writable.
        QCOMPARE(a.EditDelete->isEnabled(), a.EditCut->isEnabled());
        // Searching needs an editor; searching the project's files needs a project.
        for (QAction *action : {a.Find, a.FindNext, a.Replace, a.GotoLine})
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        QCOMPARE(a.FindInFiles->isEnabled(), project);
    }

    void editingAidsAreWired()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.c"));
        Test::writeBytes(path, "int main(void)\n{\n}\n");
        Test::ScriptedAsker asker;
        Workbench wb;
        TMainForm &form = wb.Window();
        showAndSettle(form);
        TMainActions &a = Test::Probe(wb).Actions();
        QVERIFY(form.findChild<QMenu *>(QStringLiteral("GutterPopupMenu")));
        QVERIFY(form.findChild<QMenu *>(QStringLiteral("EditorPopupMenu")));
        QCOMPARE(Test::Probe(wb).Panel().LogMenu().Menu()->objectName(),
                 QStringLiteral("LogPopupMenu"));

        Test::Probe(wb).Editors().OpenFileByPath(path);
        TEditor *editor = Test::Probe(wb).Editors().ActiveEditor();
        QVERIFY(editor);
        a.ColumnMode->trigger();
        QVERIFY(editor->Edit->ColumnMode());
        // Selecting everything has to leave column mode, both in the editor and in the check mark
        // of the action. The selection compared below is therefore the running text with its line
        // breaks and no rectangle.
        a.EditSelectAll->trigger();
        QVERIFY(!a.ColumnMode->isChecked() && !editor->Edit->ColumnMode());
        QCOMPARE(editor->Edit->SelText(), QStringLiteral("int main(void)\n{\n}\n"));
        // The Edit menu brings the enabled states up to date as it opens.
        form.findChild<QMenu *>(QStringLiteral("EditMnu"))->aboutToShow();
        a.EditDelete->trigger();
        QCOMPARE(editor->Edit->Text(), QString());
        // trigger() on a disabled action does nothing. Undo becomes possible only through the
        // deletion just made, so the states must be refreshed before it can be triggered.
        wb.UpdateActions();
        a.EditUndo->trigger();
        // The restored text has three line breaks, and the empty line after the last one counts as
        // well, which makes four.
        QCOMPARE(editor->Edit->LineCount(), 4);
        // The special-characters switch follows the option wherever it is set (the options
        // dialog sets it on the tabs).
        EditorOptions options = Test::Probe(wb).Editors().Options();
        // The option is flipped and not set to a fixed value, so the call makes a real change
        // whatever the default is, and the action's check mark has to follow it.
        options.options.set(EditorOption::ShowSpecialChars,
                            !options.has(EditorOption::ShowSpecialChars));
        Test::Probe(wb).Editors().SetEditorOptions(options);
        QCOMPARE(a.ShowSpecialChars->isChecked(), options.has(EditorOption::ShowSpecialChars));

        // The Insert key switches to overwriting; the panel shows the whole word.
        QTest::keyClick(editor->Edit->TextArea(), Qt::Key_Insert);
        // The label is updated some time after the key, hence the retrying checks. Comparing the
        // size hint with the width tells whether the text fits, which its content alone would not
        // show. The second Insert returns the editor to inserting for the rest of the test.
        auto *mode = form.findChild<QLabel *>(QStringLiteral("StatusPanel4"));
        QTRY_VERIFY(mode->text().contains(QStringLiteral("OVR")));
        QVERIFY(mode->sizeHint().width() <= mode->width());
        QTest::keyClick(editor->Edit->TextArea(), Qt::Key_Insert);
        QTRY_COMPARE(mode->text(), QStringLiteral(" INS"));

        // Undone back to the text on disk: nothing to save. The files of the open tabs are
        // watched from the start.
        QVERIFY(!a.SaveFile->isEnabled() && !editor->IsModified());
        // The answer is queued before the file is changed from outside, because the question comes
        // from the file watcher while the test waits. "No" keeps the editor's text; that text now
        // differs from the disk, so the editor counts as modified and Save File becomes available.
        asker.answers << MsgResult::No;
        Test::writeBytes(path, "int main(void)\n{\n    return 0;\n}\n");
        QTRY_COMPARE_WITH_TIMEOUT(asker.questions.size(), 1, 2000);
        QVERIFY(editor->IsModified());
        QVERIFY(a.SaveFile->isEnabled());

        // The mouse over the editor leaves the keys to the open find window.
        QWidget *log = &Test::Probe(wb).Panel().Log();
        // Gives the window a focus widget other than the editor, so it can be seen whether the
        // mouse move shifts the focus.
        log->setFocus();
        a.Find->trigger();
        QVERIFY(QTest::qWaitForWindowActive(&Test::Probe(wb).FindForm()));
        // The text control is a scroll area, and mouse events over its contents arrive at the
        // viewport.
        QWidget *viewport = qobject_cast<QsciScintilla *>(editor->Edit->TextArea())->viewport();
        QTest::mouseMove(viewport, QPoint(viewport->width() / 2, 5));
        QCOMPARE(form.focusWidget(), log);
        // With the find window gone the same kind of move does hand the focus to the editor. The
        // second move goes to another height, 8 in place of 5, so that the pointer really moves.
        Test::Probe(wb).FindForm().close();
        QTest::mouseMove(viewport, QPoint(viewport->width() / 2, 8));
        QCOMPARE(form.focusWidget(), editor->Edit->TextArea());
    }

    void closeWritesSettingsAndStartReadsThem()
    {
        {
            Test::ScriptedAsker asker;
            Workbench wb;
            QVERIFY(Test::Probe(wb).Config().ScanAvrLibc &&
                    Test::Probe(wb).Config().RecentFiles.isEmpty());
            showAndSettle(wb.Window());
            // Changed away from its default of true, so that finding false in the second Workbench
            // proves it was read from the file. The inner scope ends the first Workbench before
            // the second one is built.
            Test::Probe(wb).Config().ScanAvrLibc = false;
            QVERIFY(wb.Window().close()); // nothing modified: no question
            QVERIFY(asker.questions.isEmpty());
        }
        const QByteArray text = Test::readBytes(SettingsFilePath());
        QVERIFY(text.contains("<Backups>FALSE</Backups>"));
        // The closing ">" is left out of the search text, so an element that carries attributes is
        // found too. A key of SettingsWriteOrder() that is never written makes the test fail and
        // is named in the message.
        for (const QString &key : SettingsWriteOrder())
            QVERIFY2(text.contains(QByteArray(QByteArray("<") + key.toUtf8())), qPrintable(key));

        Test::ScriptedAsker asker;
        Workbench again;
        // This Workbench is never shown, so the setting and the tool chain folder must both be in
        // place once construction is done.
        QVERIFY(!Test::Probe(again).Config().ScanAvrLibc);
        QCOMPARE(Test::Probe(again).ToolChainFolder().Folder, QStringLiteral("/usr"));
    }

    void highlighterColoursAndEditorOptionsSurviveARestart()
    {
        constexpr int kCommentColour = ColorValue(12, 34, 56);
        QByteArray written;
        {
            Test::ScriptedAsker asker;
            Workbench wb;
            HighlightAttributes &c = *Test::Probe(wb).Editors().Highlighters().avrC;
            // The whole attribute is copied, given a new foreground and set again, so its other
            // fields keep their values. The colour has three different components, which would
            // reveal a mix-up of channels on the way through the file.
            HighlightAttribute comment = c.at(AvrCAttr::Comment);
            comment.foreground = kCommentColour;
            c.setAttribute(AvrCAttr::Comment, comment);
            EditorOptions options = Test::Probe(wb).Editors().Options();
            options.tabWidth = 3;
            Test::Probe(wb).Editors().SetEditorOptions(options);
            showAndSettle(wb.Window());
            QVERIFY(wb.Window().close());
            written = Test::readBytes(SettingsFilePath());
        }
        Test::ScriptedAsker asker;
        Workbench again;
        QCOMPARE(Test::Probe(again).Editors().Highlighters().avrC->at(AvrCAttr::Comment).foreground,
                 std::optional<int>(kCommentColour));
        QCOMPARE(Test::Probe(again).Editors().Options().tabWidth, 3);
        // The second window is shown and closed like the first, so that both settings files are
        // written under the same conditions. Comparing the bytes then catches any value that
        // shifts when it is read and written again, not just the two changed here.
        showAndSettle(again.Window());
        QVERIFY(again.Window().close());
        // Read and written back unchanged.
        QCOMPARE(Test::readBytes(SettingsFilePath()), written);
    }

    // The answer stands for what the user does in the dialog: plain false is Cancel, and a list
    // holds one tick for each offered item. With one modified project the list has one element, so
    // {false} means "close, but save nothing".
    void saveModifiedItems_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("projectSaved");
        QTest::newRow("cancel") << QVariant(false) << false << false;
        QTest::newRow("yes with nothing ticked") << QVariant(QVariantList{false}) << true << false;
        QTest::newRow("yes with the project ticked")
            << QVariant(QVariantList{true}) << true << true;
    }
    // Traces each answer to its effects. Cancel keeps the window, the modified flag and the
    // missing settings file. An unticked project lets the window close with the project still
    // modified and unsaved. A ticked one is written to FileName and is no longer modified.
    void saveModifiedItems()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, closes);
        QFETCH(bool, projectSaved);
        QTemporaryDir dir;
        Test::ScriptedAsker asker;
        Workbench wb;
        TProject &project = Test::Probe(wb).Project();
        openModifiedProject(project, QStringLiteral("blink"),
                            dir.filePath(QStringLiteral("blink.qlr")));
        showAndSettle(wb.Window());
        asker.answers << answer;
        QCOMPARE(wb.Window().close(), closes);
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(asker.questions[0].text, ProjectItemHtml(QStringLiteral("blink")));
        QCOMPARE(QFile::exists(project.FileName), projectSaved);
        QCOMPARE(project.IsModified, !projectSaved);
        QCOMPARE(wb.Window().isVisible(), !closes);
        // Settings are written as part of a close that goes through, so a cancelled close leaves
        // none. init() has removed any older file, which makes its existence a valid sign.
        QCOMPARE(QFile::exists(SettingsFilePath()), closes);
    }

    void signalKeepsUnsavedEditsInTheJournal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGHUP: the terminal closed") << int(SIGHUP);
        QTest::newRow("SIGQUIT: Ctrl+\\") << int(SIGQUIT);
    }
    // No question can be asked: the edited file, a New File tab and the project go into the
    // journal, their own files stay as they were, stderr names them, and the next start offers
    // them back: Recover gives the texts to editors, which save them where they belong.
    void signalKeepsUnsavedEditsInTheJournal()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
        const QString mainFile = dir.filePath(QStringLiteral("main.c"));
        const QString projectFile = dir.filePath(QStringLiteral("blink.qlr"));
        const QByteArray original = Test::readBytes(mainFile);
        const QByteArray originalProject = Test::readBytes(projectFile);
        // A journal left by an earlier test or run would add its own entries to the offer checked
        // below.
        QDir(RecoveryFolder()).removeRecursively();

        Test::ScriptedAsker asker;
        QByteArray note;
        {
            Workbench wb;
            showAndSettle(wb.Window());
            // Sets up the three kinds of unsaved work: changed text of a project file, a new text
            // without a file, and the project itself. Nothing is saved, so after the signal the
            // files on disk must equal the copies read above.
            QVERIFY(Test::Probe(wb).Commands().LoadProjectFile(projectFile));
            TEditor *main = Test::Probe(wb).Editors().FindEditor(mainFile);
            QVERIFY(main);
            main->Edit->SetText(main->Edit->Text() + QStringLiteral("// typed\n"));
            Test::Probe(wb).Editors().NewSourceExecute();
            Test::Probe(wb).Editors().ActiveEditor()->Edit->SetText(QStringLiteral("int fresh;\n"));
            Test::Probe(wb).Project().MarkModified();

            QTemporaryFile err;
            QVERIFY(err.open());
            // Descriptor 2 is pointed at a temporary file for the duration of the event loop.
            // stderr is flushed before each switch, so earlier output does not land in the file
            // and the note about unsaved changes does not miss it.
            std::fflush(stderr);
            const int savedErr = ::dup(2);
            ::dup2(err.handle(), 2);
            TerminationSignals termination;
            connect(&termination, &TerminationSignals::received, &wb, &Workbench::Terminate);
            // The signal is raised from a timer so that it arrives while exec() is running and
            // Terminate can end that loop. The second timer is a watchdog: if the loop is still
            // running after 30 seconds it ends with 99, and the check for 0 fails where the test
            // would otherwise hang.
            QTimer::singleShot(0, [signal] { ::raise(signal); });
            QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
            const int result = QCoreApplication::exec();
            std::fflush(stderr);
            ::dup2(savedErr, 2);
            ::close(savedErr);
            // The checks wait until stderr is back in place, because a failing one returns from
            // the test at once and would leave descriptor 2 redirected. The note is read while the
            // temporary file still exists.
            QCOMPARE(result, 0);
            QCOMPARE(asker.questions.size(), 0);
            note = Test::readBytes(err.fileName());
        }
        QCOMPARE(Test::readBytes(mainFile), original);
        QCOMPARE(Test::readBytes(projectFile), originalProject);
        // The new tab appears here under its tab name, file1, whereas the recovery question below
        // calls it "unnamed 1".
        for (const QString &name : {mainFile, QStringLiteral("file1"), projectFile})
            QVERIFY2(note.contains(("quilor: unsaved changes to " + name +
                                    " are kept in the recovery journal for the next start\n")
                                       .toUtf8()),
                     note.constData());

        {
            asker.answers << RecoveryChoice::Recover;
            Workbench again;
            showAndSettle(again.Window());
            QCOMPARE(asker.questions.size(), 1);
            QCOMPARE(asker.questions[0].kind, QStringLiteral("recover"));
            // The question lists one item per line in no promised order, so it is sorted first.
            // Both paths share a folder and begin with "/", which sorts before the "u" of "unnamed
            // 1", and blink.qlr comes before main.c.
            QStringList offered = asker.questions[0].text.split(u'\n');
            offered.sort();
            QCOMPARE(offered, QStringList({projectFile, mainFile, QStringLiteral("unnamed 1")}));
            // The project the texts belonged to was the last one: it opens first.
            QVERIFY(Test::Probe(again).Project().IsOpen);
            EditorTabs &tabs = Test::Probe(again).Editors();
            TEditor *main = tabs.FindEditor(mainFile);
            QVERIFY(main && main->IsModified() && main->InProject);
            QCOMPARE(main->Edit->Text().toUtf8(), original + "// typed\n");
            // The project's unsaved state comes back as text in an editor of its own, next to the
            // project opened from disk. It is modified because its text is not the text of that
            // file.
            TEditor *project = tabs.FindEditor(projectFile);
            QVERIFY(project && project->IsModified());
            QVERIFY(project->Edit->Text().contains(QStringLiteral("<File path=\"main.c\"")));
            TEditor *fresh = nullptr;
            // A recovered new text has no path to search for, so the tabs are scanned for one
            // marked IsNew. If there were several, the last would be taken.
            for (int i = 0; i < tabs.Count(); ++i)
                fresh = tabs.EditorAt(i)->IsNew ? tabs.EditorAt(i) : fresh;
            QVERIFY(fresh && fresh->IsModified());
            QCOMPARE(fresh->Edit->Text(), QStringLiteral("int fresh;\n"));

            // Save File works on the active tab, so the recovered main.c must be made active
            // first. With this save the typed line reaches the disk for the first time.
            tabs.SetActive(main);
            tabs.SaveFileExecute();
            QCOMPARE(Test::readBytes(mainFile), original + "// typed\n");
        }
        // Closed in order, the second run took its journal with it: a third start offers nothing
        // (the scripted asker would fail on the question).
        QCOMPARE(QDir(RecoveryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        Workbench third;
        showAndSettle(third.Window());
        // The count is still the one from the second start, so the third start has asked nothing.
        QCOMPARE(asker.questions.size(), 1);
    }

    void projectThatCannotBeSavedKeepsTheWindow()
    {
        QTemporaryDir dir;
        Test::ScriptedAsker asker;
        Workbench wb;
        TProject &project = Test::Probe(wb).Project();
        // The folder "gone" is never created, so writing the project must fail. The "<" in the
        // name serves the later check that the message escapes it.
        openModifiedProject(project, QStringLiteral("a<b"),
                            dir.filePath(QStringLiteral("gone/a<b.qlr")));
        showAndSettle(wb.Window());
        // Two answers are needed in this order: the dialog of modified items with the project
        // ticked, then Ok for the error that the failed save reports.
        asker.answers << QVariant(QVariantList{true}) << MsgResult::Ok;
        QVERIFY(!wb.Window().close());
        QCOMPARE(asker.questions.size(), 2);
        QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
        // The path is expected between bold tags with its own "<" escaped, so that the name ends
        // as a&lt;b.qlr and cannot be taken for markup.
        QVERIFY(asker.questions[1].text.contains(QStringLiteral("<b>") +
                                                 project.FileName.toHtmlEscaped() + u"</b>"));
        // A failed save counts like Cancel: the window stays open and the project stays modified,
        // so the user can save it elsewhere.
        QVERIFY(project.IsModified && wb.Window().isVisible());
    }

    // The tool chain is looked up when the window is first activated, and its folders are put in
    // front of PATH. Repeating that on a later activation would put them there a second time.
    void firstActivationOnce()
    {
        Test::ScriptedAsker asker;
        Workbench wb;
        showAndSettle(wb.Window());
        QVERIFY(Test::Probe(wb).ToolChainFolder().Located);
        QCOMPARE(Test::Probe(wb).ToolChainFolder().Folder, QStringLiteral("/usr"));
        QVERIFY(Test::Probe(wb).ToolChainFolder().IncludeFolders.contains(
            QStringLiteral("/usr/lib/avr/include/")));
        const QByteArray path = qgetenv("PATH");
        // m_path is the value init() took before the window existed, so the comparison shows that
        // exactly these two folders were added, and in front, where they take precedence.
        QCOMPARE(path, "/usr/bin:/usr/utils/bin:" + m_path);

        // One activation is sent by hand and another is requested from the window system, so the
        // test does not depend on whether the desktop grants the second one.
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(&wb.Window(), &activation);
        wb.Window().activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(qgetenv("PATH"), path);
        QVERIFY(asker.questions.isEmpty());
    }

    // With a PATH that leads nowhere the lookup fails, and the user is asked for the folder. The
    // empty string is what a cancelled folder dialog returns.
    void withoutToolChainTheChooserIsAsked()
    {
        qputenv("PATH", "/nowhere");
        Test::ScriptedAsker asker;
        asker.answers << QString(); // cancelled
        Workbench wb;
        showAndSettle(wb.Window());
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(asker.questions[0].kind, QStringLiteral("folder"));
        QVERIFY(asker.questions[0].text.contains(QLatin1StringView("<b>WinAVR</b> folder")));
        // Located says that the search is over, not that it succeeded: it is true here although
        // the folder is empty. PATH must then stay untouched, since there is nothing to add.
        QVERIFY(Test::Probe(wb).ToolChainFolder().Located &&
                Test::Probe(wb).ToolChainFolder().Folder.isEmpty());
        QCOMPARE(qgetenv("PATH"), "/nowhere");
    }

    // The project is given as the single argument and opens once the window is up, hence the
    // retrying check. The folder is compared by its canonical path, because the temporary folder
    // may be reached through a symbolic link while the current path is reported resolved.
    void commandLineProject()
    {
        QTemporaryDir dir;
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
        const QString project = dir.filePath(QStringLiteral("blink.qlr"));
        Test::ScriptedAsker asker;
        Workbench wb({project});
        showAndSettle(wb.Window());
        QTRY_VERIFY(Test::Probe(wb).Project().IsOpen);
        QCOMPARE(Test::Probe(wb).Project().FileName, project);
        // File dialogs start in the project's folder.
        QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
        QVERIFY(asker.questions.isEmpty());
    }

    // A single argument is taken as a file to open and reported when it is missing. With two
    // arguments nothing is opened and nothing is asked, although neither of those files exists.
    void commandLineArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("questions");
        QTest::newRow("missing file") << QStringList{"/no/such/<x>.qlr"} << 1;
        QTest::newRow("two arguments open nothing") << QStringList{"/a.qlr", "/b.qlr"} << 0;
    }
    void commandLineArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, questions);
        Test::ScriptedAsker asker;
        // Queued for both rows, but used by the missing file alone. In the other row it stays
        // unused.
        asker.answers << MsgResult::Ok;
        Workbench wb(arguments);
        showAndSettle(wb.Window());
        QVERIFY(!Test::Probe(wb).Project().IsOpen);
        QCOMPARE(asker.questions.size(), questions);
        // The angle brackets of the file name must appear escaped, as &lt;x&gt;, between the bold
        // tags that the message itself supplies.
        if (questions) {
            QCOMPARE(asker.questions[0].text,
                     QStringLiteral("File: <b>/no/such/&lt;x&gt;.qlr</b> not found!"));
            QCOMPARE(asker.questions[0].msgKind, MsgKind::Error);
            QCOMPARE(asker.questions[0].buttons, MsgButton::Ok);
        }
    }

    // Real key events on a real editor of the shown, active window. The user has bound keys of
    // the window to editing commands; the window's shortcuts and mnemonics win all the same.
    void windowKeysWinInTheEditor_data()
    {
        // The outcome is the object name of the menu that must open, "saved" when the file must be
        // written, or empty when neither happens. The text column is what the editor must hold
        // afterwards.
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("text");
        const QString typed = QStringLiteral("yint x;\n");
        QTest::newRow("Alt+F opens the File menu") << (Qt::ALT | Qt::Key_F) << "FileMnu" << typed;
        QTest::newRow("Alt+P opens the Project menu")
            << (Qt::ALT | Qt::Key_P) << "ProjectMnu" << typed;
        QTest::newRow("Ctrl+S saves the file") << (Qt::CTRL | Qt::Key_S) << "saved" << typed;
        // Edit > Undo was disabled when the editor opened; the key finds it enabled.
        QTest::newRow("Ctrl+Z undoes") << (Qt::CTRL | Qt::Key_Z) << ""
                                       << "int x;\n";
        QTest::newRow("Alt+X types nothing") << (Qt::ALT | Qt::Key_X) << "" << typed;
        QTest::newRow("Alt+1 types nothing") << (Qt::ALT | Qt::Key_1) << "" << typed;
    }
    void windowKeysWinInTheEditor()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.c"));
        Test::writeBytes(path, "int x;\n");
        Test::ScriptedAsker asker;
        Workbench wb;
        EditorOptions options = Test::Probe(wb).Editors().Options();
        // The bindings are chosen so that a key wrongly taken by the editor leaves a trace: Ctrl+S
        // would select everything, and Alt+F or Alt+P would delete the line. The third value of an
        // entry is a second key for the same command.
        options.keyBindings = {
            {QsciScintillaBase::SCI_SELECTALL, (Qt::CTRL | Qt::Key_S).toCombined(), 0},
            {QsciScintillaBase::SCI_LINEDELETE, (Qt::ALT | Qt::Key_F).toCombined(),
             (Qt::ALT | Qt::Key_P).toCombined()}};
        Test::Probe(wb).Editors().SetEditorOptions(options);
        TEditor *editor = openInActiveWindow(wb, path);
        QVERIFY(editor);
        QWidget *text = editor->Edit->TextArea();
        text->setFocus();
        // The caret is at the start, so the text becomes "yint x;". That one letter gives Ctrl+S
        // something to write and Ctrl+Z something to take back.
        QTest::keyClick(text, Qt::Key_Y);
        QTest::keyClick(text, key.key(), key.keyboardModifiers());
        QCoreApplication::processEvents();

        // An open menu is the application's active popup, so its object name tells which mnemonic
        // was taken. It is closed before the remaining checks, since a popup holds on to the
        // keyboard and the mouse.
        QWidget *popup = QApplication::activePopupWidget();
        QCOMPARE(popup ? popup->objectName() : QString(),
                 outcome.endsWith(u"Mnu") ? outcome : QString());
        if (popup)
            popup->close();
        // The disk shows the typed letter in the Ctrl+S row alone; in all other rows the file
        // keeps its first content, even where the editor's text has changed.
        QCOMPARE(Test::readBytes(path), outcome == u"saved" ? "yint x;\n" : "int x;\n");
        QTEST(editor->Edit->Text(), "text");
        QVERIFY(!editor->Edit->HasSelection());
    }

    // The common keys of desktop programs, shown in the menus (every menu item is its action).
    void standardShortcuts_data()
    {
        // The first column holds object names, not member names of TMainActions: the Exit action
        // is called "Exit1" there.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("keys");
        QTest::newRow("Save File") << "SaveFile"
                                   << "Ctrl+S";
        QTest::newRow("Save All") << "SaveAll"
                                  << "Ctrl+Shift+S";
        QTest::newRow("Open File") << "OpenFile"
                                   << "Ctrl+O";
        QTest::newRow("New File") << "NewSource"
                                  << "Ctrl+N";
        QTest::newRow("Close File") << "CloseFile"
                                    << "Ctrl+W";
        QTest::newRow("Exit") << "Exit1"
                              << "Ctrl+Q";
        QTest::newRow("Compile") << "Compile"
                                 << "Ctrl+F7";
        QTest::newRow("Make") << "Make"
                              << "F7";
        QTest::newRow("Build") << "Build"
                               << "Ctrl+Alt+F7";
        QTest::newRow("Run in Simulator") << "RunSimulator"
                                          << "Ctrl+F5";
        QTest::newRow("Program Device") << "ProgramDevice"
                                        << "Ctrl+U";
        QTest::newRow("Serial Monitor") << "SerialMonitor"
                                        << "Ctrl+Shift+M";
        QTest::newRow("Replace") << "Replace"
                                 << "Ctrl+H";
        QTest::newRow("Find in Project Files") << "FindInFiles"
                                               << "Ctrl+Shift+F";
        QTest::newRow("Go to Line") << "GotoLine"
                                    << "Ctrl+G";
    }
    void standardShortcuts()
    {
        QFETCH(QString, action);
        QFETCH(QString, keys);
        Test::ScriptedAsker asker;
        Workbench wb;
        // The menu item is the action itself, so the menu shows its keys.
        QAction *item = nullptr;
        // The search goes through sub-menus too, as findChildren() is recursive. An action that no
        // menu shows leaves `item` null and fails the test, even if its shortcut were set.
        for (const QMenu *menu : wb.Window().menuBar()->findChildren<QMenu *>()) {
            for (QAction *candidate : menu->actions()) {
                if (candidate->objectName() == action)
                    item = candidate;
            }
        }
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(keys));
    }

    // Every menu of the bar opens with Alt and a letter; in the File menu and its sub-menus every
    // item has a letter, none used twice in one menu.
    void menuMnemonics()
    {
        Test::ScriptedAsker asker;
        Workbench wb;
        QStringList barKeys;
        // mnemonic() turns the letter marked with "&" in a text into its Alt key, so "&File" gives
        // Alt+F. A menu without a marked letter would leave an empty entry and break the
        // comparison, which also fixes the order of the menus.
        for (const QAction *item : wb.Window().menuBar()->actions())
            barKeys << QKeySequence::mnemonic(item->text()).toString();
        QCOMPARE(barKeys, QStringList({"Alt+F", "Alt+E", "Alt+S", "Alt+P", "Alt+O", "Alt+H"}));

        // The menus waiting to be checked form a queue: the File menu starts it, and each sub-menu
        // found is appended. The letters are collected anew for each menu, because the same letter
        // in two different menus does not clash.
        QList<const QMenu *> menus{wb.Window().findChild<QMenu *>(QStringLiteral("FileMnu"))};
        QVERIFY(menus.first());
        while (!menus.isEmpty()) {
            const QMenu *menu = menus.takeFirst();
            QStringList letters;
            for (const QAction *item : menu->actions()) {
                if (item->isSeparator() || item->text().isEmpty())
                    continue;
                const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
                QVERIFY2(!mnemonic.isEmpty(), qPrintable(item->text()));
                QVERIFY2(!letters.contains(mnemonic.toString()), qPrintable(item->text()));
                letters << mnemonic.toString();
                // The two menus of recent items are not descended into, though their own entries
                // in the File menu are checked for a letter like the others.
                if (item->menu() && item->menu() != wb.Window().RecentFilesMenu() &&
                    item->menu() != wb.Window().RecentProjectsMenu())
                    menus << item->menu();
            }
        }
    }

    // Ctrl+U is Program Device; the editing control's own lower-case key gives it up.
    void lowerCaseKeyGivesWay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.c"));
        Test::writeBytes(path, "INT X;\n");
        Test::ScriptedAsker asker;
        Workbench wb;
        TEditor *editor = openInActiveWindow(wb, path);
        QVERIFY(editor);
        // With the whole text selected, a lower-case command still bound to the key would turn it
        // into "int x;", so unchanged text proves that the editor let the key go.
        editor->Edit->SelectAll();
        QTest::keyClick(editor->Edit->TextArea(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(editor->Edit->Text(), QStringLiteral("INT X;\n"));
    }

    // Follows the title through its stages: project, file and program name joined by dashes, where
    // the file part changes with the active tab and a part vanishes when its tab or project is
    // closed.
    void titleShowsProjectAndFile()
    {
        QTemporaryDir dir;
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
        Test::ScriptedAsker asker;
        Workbench wb;
        TMainForm &form = wb.Window();
        showAndSettle(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Quilor"));
        QVERIFY(
            Test::Probe(wb).Commands().LoadProjectFile(dir.filePath(QStringLiteral("blink.qlr"))));
        Test::Probe(wb).Editors().OpenFileByPath(dir.filePath(QStringLiteral("main.c")));
        QCOMPARE(form.windowTitle(), QStringLiteral("blink \u2014 main.c \u2014 Quilor"));
        Test::Probe(wb).Editors().OpenFileByPath(dir.filePath(QStringLiteral("blink.h")));
        QCOMPARE(form.windowTitle(), QStringLiteral("blink \u2014 blink.h \u2014 Quilor"));
        // Each trigger closes the active tab, and the loop runs until none is left, so the test
        // need not know how many files opening the project brought up.
        while (Test::Probe(wb).Editors().Count() > 0)
            Test::Probe(wb).Actions().CloseFile->trigger();
        QCOMPARE(form.windowTitle(), QStringLiteral("blink \u2014 Quilor"));
        Test::Probe(wb).Actions().CloseProject->trigger();
        QCOMPARE(form.windowTitle(), QStringLiteral("Quilor"));
    }

    // Saving a new text into the project, or adding an open file, joins its tab to the project:
    // the tree then shows that tab and no second one.
    void filesJoinTheProjectWithTheirTabs()
    {
        QTemporaryDir dir;
        Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), dir.path());
        Test::ScriptedAsker asker;
        Workbench wb;
        TMainForm &form = wb.Window();
        showAndSettle(form);
        QVERIFY(
            Test::Probe(wb).Commands().LoadProjectFile(dir.filePath(QStringLiteral("blink.qlr"))));
        TProject &project = Test::Probe(wb).Project();
        // Checks the link between project and tab from both sides: the entry stores the editor's
        // Id, and the editor is marked as InProject. The first tab is activated beforehand, so the
        // double click has to switch tabs, and an unchanged tab count shows that it did not open
        // the file again.
        const auto shownByTheTree = [&](const QString &path, TEditor *editor) {
            const int tabs = Test::Probe(wb).Editors().Count();
            const int entry = project.IndexOfFile(path);
            // IndexOfFile() reports a missing file as a negative number, which must be ruled out
            // before it is converted to an unsigned index. As this is a lambda, a failure here
            // ends the lambda and not the test.
            QVERIFY(entry >= 0);
            QCOMPARE(project.FileList[size_t(entry)]->OpenEditor, editor->Id);
            QVERIFY(editor->InProject);
            Test::Probe(wb).Editors().SetActive(Test::Probe(wb).Editors().EditorAt(0));
            Test::Probe(wb).Commands().ProjectTreeViewDblClick(project.FindFileNode(entry));
            QCOMPARE(Test::Probe(wb).Editors().ActiveEditor(), editor);
            QCOMPARE(Test::Probe(wb).Editors().Count(), tabs);
        };

        Test::Probe(wb).Actions().NewSource->trigger();
        TEditor *created = Test::Probe(wb).Editors().ActiveEditor();
        QTest::keyClicks(created->Edit->TextArea(), QStringLiteral("int extra;"));
        const QString extra = dir.filePath(QStringLiteral("extra.c"));
        // Answers in the order of the dialogs: the name to save the new text under, then Yes to
        // the offer to add it to the project.
        asker.answers = {extra, MsgResult::Yes};
        Test::Probe(wb).Actions().SaveFile->trigger();
        QCOMPARE(asker.questions.last().text, QStringLiteral("Add extra.c to the project?"));
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("StatusPanel2"))->text().contains(extra));
        shownByTheTree(extra, created);

        const QString other = dir.filePath(QStringLiteral("other.c"));
        Test::writeBytes(other, "int other;\n");
        // The file is opened before it belongs to the project, so adding it has to find the
        // existing tab and join it.
        Test::Probe(wb).Editors().OpenFileByPath(other);
        TEditor *opened = Test::Probe(wb).Editors().ActiveEditor();
        asker.answers = {QStringList{other}};
        // The menu handler acts on the node the context menu was opened for, so that has to be set
        // before the click. The queued answer is a list, because the file dialog can return
        // several files.
        Test::Probe(wb).TreeEditor().ContextNode = project.FilesNode;
        Test::Probe(wb).TreeEditor().AddFileMnuClick();
        shownByTheTree(other, opened);
    }

    // Help topics are told apart by the fragment of the page's address. Context 100 must lead to
    // the section on the project tree, the same one that F1 in the tree reaches.
    void helpContexts()
    {
        Test::ScriptedAsker asker;
        Workbench wb;
        TMainForm &form = wb.Window();
        form.HelpContentsExecute();
        auto *help = form.findChild<THelpWindow *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->Browser->source().fragment(), QStringLiteral("contents"));
        QVERIFY(help->Browser->toPlainText().contains(QLatin1StringView("The project tree")));
        form.FormHelp(100);
        QCOMPARE(help->Browser->source().fragment(), QStringLiteral("project-tree"));

        // F1 in the project tree asks for its context, F1 elsewhere for the contents.
        showAndSettle(form);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The left pages are hidden while no project is open, so a project is needed before the
        // tree can take the focus. The help window is hidden as well, so that its being visible
        // afterwards is the work of F1.
        Test::Probe(wb).Actions().NewProject->trigger();
        help->hide();
        Test::Probe(wb).Tree().setFocus();
        QTest::keyClick(&Test::Probe(wb).Tree(), Qt::Key_F1);
        QVERIFY(help->isVisible());
        QCOMPARE(help->Browser->source().fragment(), QStringLiteral("project-tree"));
        // The help still shows the project tree section at this point, so finding "contents"
        // afterwards proves that F1 in the editor changed it.
        Test::Probe(wb).Editors().NewSourceExecute();
        QWidget *text = Test::Probe(wb).Editors().ActiveEditor()->Edit->TextArea();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_F1);
        QCOMPARE(help->Browser->source().fragment(), QStringLiteral("contents"));
    }
    // A command that nothing handles is a menu item that does nothing.
    void everyActionHasAReceiver()
    {
        Test::ScriptedAsker asker;
        Workbench wb;
        const TMainActions &actions = Test::Probe(wb).Actions();
        QList<QAction *> all = actions.All();
        // All() leaves out these actions, among them Exit and About, so they are added by hand.
        // The walk through the menus then adds whatever else the user can reach.
        all << actions.Exit << actions.About << actions.EditorOptions << actions.KeyboardShortcuts
            << actions.ProgrammerOptions << actions.ShowSpecialChars;
        // Goes through the bar level by level. An item that opens a sub-menu is replaced by the
        // items of that menu, since it needs no handler itself, and an action that is already
        // listed is not added twice.
        QList<QAction *> menus = wb.Window().menuBar()->actions();
        while (!menus.isEmpty()) {
            QAction *item = menus.takeFirst();
            if (item->menu())
                menus << item->menu()->actions();
            else if (!item->isSeparator() && !all.contains(item))
                all << item;
        }
        QVERIFY(all.size() > actions.All().size());
        const QtReceivers qt = QtReceivers::measure();
        QStringList idle;
        for (const QAction *action : std::as_const(all)) {
            // An action is idle when its receivers do not exceed the share of the widgets showing
            // it. If Qt accounts for 5, a count of 5 means nobody handles it, and 6 means there is
            // a handler besides.
            if (ReceiverCount::of(action) <= qt.of(action))
                idle << action->objectName() + u" \"" + action->text() + u'"';
        }
        // The idle actions are collected first and reported together, by object name and text, so
        // one run names them all.
        QVERIFY2(idle.isEmpty(), qPrintable(idle.join(u", ")));
    }
};

QTEST_MAIN(TestWorkbench)
#include "tst_workbench.moc"
