/*
 * Takes one Workbench through a whole session in a single test: load a project, add a source,
 * refuse a close, close the project, close the window, and destroy it with a project open. The
 * steps build on one another, so tab indexes and counts depend on what came before. Answers are
 * scripted just ahead of the step that asks.
 */
#include "app/ui/mainactions.h"
#include "app/workbench.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "project/ui/projecttreemodel.h"
#include "project/ui/projecttreeview.h"
#include "shell/apppaths.h"
#include "shell/settings.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

// The project tree, the editor tabs and the project commands on the real main window.
class TstProjectWiring : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so the recent lists start empty; the exact counts and the
    // single recent project checked below depend on that.
    void init()
    {
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void commandsReachTheWindow();
};

void TstProjectWiring::commandsReachTheWindow()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    const QString project = folder + QStringLiteral("/blink.qlr");

    ScriptedAsker asker;
    auto wb = std::make_unique<Workbench>();
    TMainForm &form = wb->Window();
    TMainActions &a = Test::Probe(*wb).Actions();
    QVERIFY(form.findChild<QWidget *>("ProjectSheet")->isAncestorOf(&Test::Probe(*wb).Tree()));
    auto *leftPages = form.findChild<QTabWidget *>("PageControl1");
    QTabWidget *editorPages = form.EditorPages();

    QVERIFY(Test::Probe(*wb).Commands().LoadProjectFile(project));
    QVERIFY(Test::Probe(*wb).Project().IsOpen);
    // The window is not shown in this test, so isVisible() would be false for everything in it.
    // isVisibleTo() tells whether the pages would appear if the form were shown.
    QVERIFY(leftPages->isVisibleTo(&form));
    QCOMPARE(editorPages->count(), 2);
    QCOMPARE(Test::Probe(*wb).Tree().projectModel()->rowCount(), 1);
    QCOMPARE(form.RecentProjectsMenu()->actions().size(), 1);
    QVERIFY(a.SaveProject->isEnabled() && a.CloseFile->isEnabled());
    QVERIFY(a.Compile->isEnabled());

    a.NewSource->trigger();
    // The project opened two tabs, 0 and 1, so the new source is at index 2.
    QCOMPARE(editorPages->tabText(2), QStringLiteral("file1"));
    QVERIFY(a.SaveFile->isEnabled());
    QCOMPARE(form.findChild<QLabel *>("StatusPanel1")->text(),
             QStringLiteral(" Ln <b>1</b> of 1, Col <b>1</b>"));

    // The window's close question lists the new text; Cancel keeps it.
    asker.answers = {false};
    QVERIFY(!form.close());
    QVERIFY(asker.questions.last().text.contains(QStringLiteral("file1")));

    // Closing the project through its action closes every tab.
    asker.answers = {QVariantList{false}};
    // The answer is now a list with one entry for the one unsaved text, whereas the bare false
    // above cancelled the close. With it the project closes and the new text goes too.
    a.CloseProject->trigger();
    QCOMPARE(editorPages->count(), 0);
    QVERIFY(!leftPages->isVisibleTo(&form));
    QVERIFY(!a.CloseFile->isEnabled() && !a.SaveProject->isEnabled());

    // Closing the window writes the recent lists.
    QVERIFY(form.close());
    const Settings written = ReadSettingsFile(SettingsFilePath());
    QCOMPARE(written.RecentProjects, QStringList{project});
    QCOMPARE(written.RecentFiles.size(), 2);

    // Destroying the window with a project open closes it first.
    QVERIFY(Test::Probe(*wb).Commands().LoadProjectFile(project));
    // The asker was declared earlier and is still alive if closing asks something. The references
    // form and a dangle from here on.
    wb.reset();
}

QTEST_MAIN(TstProjectWiring)
#include "tst_projectwiring.moc"
