/*
 * Asks the close question about one modified project and one modified editor, with the reply
 * scripted beforehand. Each data row gives that reply and the outcome it must produce: whether
 * closing may go on, whether the project reaches the disk and whether the editor's save hook runs.
 * The editor exists only as a value returned by a hook, so no editor window is needed.
 */
#include "project/project.h"
#include "project/ui/closequery.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;

class TestCloseQuery : public QObject
{
    Q_OBJECT

private slots:
    void saveModifiedItems_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("editorSaves");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("projectSaved");
        // Tells whether the save hook was called, not whether it succeeded.
        QTest::addColumn<bool>("editorSaved");
        // False stands for Cancel; a list holds one tick per item, the project first, then the
        // editor.
        QTest::newRow("cancel") << QVariant(false) << true << false << false << false;
        QTest::newRow("yes with nothing ticked")
            << QVariant(QVariantList{false, false}) << true << true << false << false;
        QTest::newRow("yes with both ticked")
            << QVariant(QVariantList{true, true}) << true << true << true << true;
        // Ticks {false, true} leave the project alone and call the editor's hook, which returns
        // false, so closing is refused.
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
        TProject project;
        project.BuildProjectSkeleton();
        project.ApplyNewProjectDefaults();
        project.Name = QStringLiteral("blink");
        project.FileName = dir.filePath(QStringLiteral("blink.qlr"));
        project.IsOpen = true;
        project.SetModified(true);
        bool saveCalled = false;
        CloseQueryHooks hooks;
        hooks.modifiedEditors = [&] {
            ModifiedEditor editor;
            editor.fileName = dir.filePath(QStringLiteral("MAIN.C"));
            editor.caption = QStringLiteral("MAIN.C");
            editor.save = [&] {
                saveCalled = true;
                return editorSaves;
            };
            return QList<ModifiedEditor>{editor};
        };
        asker.answers << answer;
        QCOMPARE(QueryCloseModified(project, hooks), closes);
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(asker.questions[0].text, ProjectItemHtml(QStringLiteral("blink")) + u'\n' +
                                              EditorItemHtml(dir.filePath(QStringLiteral("MAIN.C")),
                                                             QStringLiteral("MAIN.C")));
        QVERIFY(asker.questions[0].text.contains(QLatin1StringView("<IMG src=\"idx:4\"> MAIN.C")));
        QCOMPARE(QFile::exists(project.FileName), projectSaved);
        // The flag drops only when the project was written, so an unticked project stays modified
        // even if closing goes on.
        QCOMPARE(project.IsModified, !projectSaved);
        QCOMPARE(saveCalled, editorSaved);
    }
};

QTEST_MAIN(TestCloseQuery)
#include "tst_closequery.moc"
