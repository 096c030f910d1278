/*
 * Checks how LocateToolChain finds the AVR tools, which folder it settles on, and how it changes
 * the PATH and the include folders. The tests set the PATH, give a ToolChain state with or without
 * a stored folder, and pass in the callbacks of a Recorder, which notes each question and warning
 * and returns a prepared answer. The PATH belongs to the whole process, so it is saved before and
 * put back after each test.
 */
#include "shell/toolchain.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;

namespace {

// The permission to execute is what makes the script count as a program; a file just written does
// not have it.
void makeProgram(const QString &path)
{
    Test::writeBytes(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A tool-chain folder with bin/avr-gcc, optionally make, and an include tree.
QString fakeToolChain(const QTemporaryDir &dir, const QString &name, bool withMake)
{
    const QString folder = dir.filePath(name);
    makeProgram(folder + QStringLiteral("/bin/avr-gcc"));
    if (withMake)
        makeProgram(folder + QStringLiteral("/utils/bin/make"));
    QDir().mkpath(folder + QStringLiteral("/avr/include/util"));
    QDir().mkpath(folder + QStringLiteral("/avr/include/avr"));
    Test::writeBytes(folder + QStringLiteral("/avr/include/stdio.h"), "");
    return folder;
}

// Stands in for the user. The callbacks hold a pointer to this object, so it must outlive the
// questions it hands out.
struct Recorder
{
    QStringList asked;
    QStringList warnings;
    // Left empty, it acts as a chooser the user cancelled.
    std::optional<QString> answer;

    ToolChainQuestions questions()
    {
        return {[this](const QString &html) {
                    asked << html;
                    return answer;
                },
                [this](const QString &html) {
                    warnings << html;
                }};
    }
};

} // namespace

class TestToolChain : public QObject
{
    Q_OBJECT

    QByteArray m_path;

private slots:
    void init() { m_path = qgetenv("PATH"); }
    // QtTest runs this after a failed test too, so a changed PATH does not reach the next one.
    void cleanup() { qputenv("PATH", m_path); }

    void debianToolChainOnPath()
    {
        const QString gcc = Test::requireProgram(QStringLiteral("avr-gcc"));
        QCOMPARE(gcc, QStringLiteral("/usr/bin/avr-gcc"));
        ToolChain state;
        Recorder recorder;
        QVERIFY(LocateToolChain(state, recorder.questions()));
        QVERIFY(recorder.asked.isEmpty());
        QCOMPARE(state.Folder, QStringLiteral("/usr"));
        // The folder is the compiler's path without /bin/avr-gcc. Its bin and utils/bin go in
        // front of the old PATH, in that order, although /usr/utils/bin need not exist.
        QCOMPARE(qgetenv("PATH"), "/usr/bin:/usr/utils/bin:" + m_path);

        // The include folder itself comes first, then its direct subfolders by name, each with a
        // slash at the end.
        QStringList expected{QStringLiteral("/usr/lib/avr/include/")};
        for (const QString &sub : QDir(QStringLiteral("/usr/lib/avr/include"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            expected << QStringLiteral("/usr/lib/avr/include/") + sub + u'/';
        // Guards against an empty listing, with which the comparison below would prove little.
        QVERIFY(expected.contains(QStringLiteral("/usr/lib/avr/include/avr/")));
        QCOMPARE(state.IncludeFolders, expected);

        // Once per run: a second call neither searches nor extends the path again.
        QVERIFY(!LocateToolChain(state, recorder.questions()));
        QCOMPARE(qgetenv("PATH"), "/usr/bin:/usr/utils/bin:" + m_path);
    }

    void storedFolderWithoutToolChainOnPath()
    {
        QTemporaryDir dir;
        const QString stored = fakeToolChain(dir, QStringLiteral("avr"), true);
        // Hides any tool chain installed on the machine, so only the stored folder can be found.
        qputenv("PATH", "/nowhere");
        ToolChain state{stored, {}, false};
        Recorder recorder;
        LocateToolChain(state, recorder.questions());
        QVERIFY(recorder.asked.isEmpty());
        QCOMPARE(state.Folder, stored);
        QCOMPARE(QString::fromLocal8Bit(qgetenv("PATH")),
                 stored + "/bin:" + stored + "/utils/bin:/nowhere");
        QCOMPARE(state.IncludeFolders,
                 QStringList({stored + "/avr/include/", stored + "/avr/include/avr/",
                              stored + "/avr/include/util/"}));
    }

    void pathToolChainWithoutMakeAsksEvenWithValidStoredFolder()
    {
        QTemporaryDir dir;
        const QString onPath = fakeToolChain(dir, QStringLiteral("nomake"), false);
        const QString stored = fakeToolChain(dir, QStringLiteral("stored"), true);
        // The only folder on the PATH has avr-gcc but no make. The user is then asked even though
        // the stored folder is complete, and it is the answer that leads to the stored folder.
        qputenv("PATH", (onPath + "/bin").toLocal8Bit());
        ToolChain state{stored, {}, false};
        Recorder recorder;
        recorder.answer = stored;
        LocateToolChain(state, recorder.questions());
        QCOMPARE(recorder.asked, QStringList{AskForToolChainHtml()});
        QVERIFY(recorder.warnings.isEmpty());
        QCOMPARE(state.Folder, stored);
    }

    void chosenFolderWithoutTools()
    {
        // The warning is HTML: the folder's name is shown as text.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/a&b<i>-XXXXXX"));
        qputenv("PATH", "/nowhere");
        ToolChain state;
        Recorder recorder;
        recorder.answer = dir.path();
        LocateToolChain(state, recorder.questions());
        QCOMPARE(recorder.asked.size(), 1);
        QVERIFY(recorder.asked[0].contains(QLatin1StringView("Please, select it manually.")));
        QCOMPARE(recorder.warnings, QStringList{ToolsMissingHtml(dir.path())});
        QVERIFY(recorder.warnings[0].contains(QStringLiteral("in the folder <b>") +
                                              dir.path().toHtmlEscaped() + QStringLiteral("</b>")));
        // The folder is used anyway.
        QCOMPARE(state.Folder, dir.path());
        QCOMPARE(QString::fromLocal8Bit(qgetenv("PATH")),
                 dir.path() + "/bin:" + dir.path() + "/utils/bin:/nowhere");
        QVERIFY(state.IncludeFolders.isEmpty());
    }

    void cancelledChooserKeepsStoredFolder()
    {
        qputenv("PATH", "/nowhere");
        ToolChain state{QStringLiteral("/no/such/avr"), {}, false};
        // No answer is set, so the question counts as cancelled: the stored folder stays and still
        // goes on the PATH, although it does not exist.
        Recorder recorder;
        LocateToolChain(state, recorder.questions());
        QCOMPARE(recorder.asked.size(), 1);
        QCOMPARE(state.Folder, QStringLiteral("/no/such/avr"));
        QCOMPARE(qgetenv("PATH"), "/no/such/avr/bin:/no/such/avr/utils/bin:/nowhere");

        // With no folder at all nothing is put in front of the path.
        qputenv("PATH", "/nowhere");
        ToolChain empty;
        LocateToolChain(empty, recorder.questions());
        QCOMPARE(qgetenv("PATH"), "/nowhere");
        // The search counts as done even without a result.
        QVERIFY(empty.Located);
    }
};

QTEST_APPLESS_MAIN(TestToolChain)
#include "tst_toolchain.moc"
