/*
 * Plays one long scenario: open a project, add a new text, refuse a close, close the project,
 * collect the settings and destroy the window. Commands enter through form signals and triggered
 * actions, and results are read from tabs, labels and action states. Each step builds on the state
 * left by the one before, so their order matters.
 */
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "project/ui/mainformlink.h"
#include "project/ui/projecttreemodel.h"
#include "project/ui/projecttreeview.h"
#include "shell/apppaths.h"
#include "shell/settings.h"
#include "app/ui/mainactions.h"
#include "app/ui/mainform.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

// The project tree, the editor tabs and the project commands on the real main window.
class TstMainFormLink : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A settings file left by an earlier run could add entries to the recent lists, whose
        // sizes are checked below.
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void commandsReachTheWindow();
};

void TstMainFormLink::commandsReachTheWindow()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    const QString project = folder + QStringLiteral("/blink.qlr");

    // Declared before the window, so it outlives it and can still answer during destruction.
    ScriptedAsker asker;
    auto form = std::make_unique<TMainForm>();
    auto *link = new MainFormLink(*form);
    TMainActions &a = *form->Actions;
    QVERIFY(form->ProjectSheet->isAncestorOf(link->Tree));

    emit form->openProjectRequested(project);
    QVERIFY(form->Project->IsOpen);
    QVERIFY(form->PageControl1->isVisibleTo(form.get()));
    QCOMPARE(form->PageControl->count(), 2);
    QCOMPARE(link->Tree->projectModel()->rowCount(), 1);
    QCOMPARE(form->RecentProjectsMnu->actions().size(), 1);
    QVERIFY(a.SaveProject->isEnabled() && a.CloseFile->isEnabled());
    QVERIFY(a.Compile->isEnabled());

    a.NewSource->trigger();
    QCOMPARE(form->PageControl->tabText(2), QStringLiteral("file1"));
    QVERIFY(a.SaveFile->isEnabled());
    QCOMPARE(form->StatusPanels[1]->text(), QStringLiteral(" Ln <b>1</b> of 1, Col <b>1</b>"));

    // The window's close question lists the new text; Cancel keeps it.
    asker.answers = {false};
    QVERIFY(!form->FormCloseQuery());
    QVERIFY(asker.questions.last().text.contains(QStringLiteral("file1")));

    // Closing the project through its action closes every tab.
    asker.answers = {QVariantList{false}};
    // One tick is enough, because only file1 is modified.
    a.CloseProject->trigger();
    QCOMPARE(form->PageControl->count(), 0);
    QVERIFY(!form->PageControl1->isVisibleTo(form.get()));
    QVERIFY(!a.CloseFile->isEnabled() && !a.SaveProject->isEnabled());

    Settings written;
    // The receiver fills the Settings object passed with the signal, and the test reads it back
    // without writing a file.
    emit form->settingsAboutToBeWritten(written);
    QCOMPARE(written.RecentProjects, QStringList{project});
    // The two project files count as recent; file1 was never saved.
    QCOMPARE(written.RecentFiles.size(), 2);

    // Destroying the window with a project open closes it first.
    emit form->openProjectRequested(project);
    form.reset();
}

QTEST_MAIN(TstMainFormLink)
#include "tst_mainformlink.moc"
