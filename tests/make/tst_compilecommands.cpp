/*
 * Generates a compilation database for a copy of the blink example and holds each entry against
 * make. The project first gets an assembler source and a folder name full of awkward characters.
 * For each entry the test then compares the arguments with make's dry run and runs them to see
 * that an object file comes out.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

class tst_CompileCommands : public QObject
{
    Q_OBJECT

private slots:
    void entriesRunWhatMakeRuns();
};

// Through the command line, as a user's script would: every entry is the command make's rule
// runs for that source (make's own dry run says so), and it compiles the source.
void tst_CompileCommands::entriesRunWhatMakeRuns()
{
    Test::requireToolChain();
    QTemporaryDir dir;
    // A folder name that JSON has to escape.
    const QString folder = dir.filePath(QStringLiteral("a \"quoted\" \\ f\u00f6lder"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    // The include and the macro need the preprocessor, which gcc does not run by itself on a
    // lower-case .s file, so this assembles only if the command asks for it.
    Test::writeBytes(folder + "/drivers/pulse.s",
                     "#include <avr/io.h>\n.global pulse\npulse:\n  sbi _SFR_IO_ADDR(PINB), 5\n"
                     "  ret\n");
    QByteArray project = Test::readBytes(folder + "/blink.qlr");
    project.replace("<File path=\"drivers/uart.h\"",
                    "<File path=\"drivers/pulse.s\" open=\"0\"/><File path=\"drivers/uart.h\"");
    Test::writeBytes(folder + "/blink.qlr", project);

    QCOMPARE(Test::runQuilor({"--makefile", "blink.qlr"}, folder).exitCode, 0);
    const QString database = folder + "/compile_commands.json";
    // Python's parser checks the syntax independently of Qt's, which reads the entries below.
    const Test::ProcessResult checked = Test::runProgram({"python3", "-m", "json.tool", database});
    QVERIFY2(checked.exitCode == 0, checked.err.constData());

    const QJsonArray entries = QJsonDocument::fromJson(Test::readBytes(database)).array();
    QStringList files;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString file = entry["file"].toString();
        files << file;
        QCOMPARE(entry["directory"].toString(), folder);
        QStringList arguments;
        for (const QJsonValue &argument : entry["arguments"].toArray())
            arguments << argument.toString();
        // The last argument is an extra include folder that make's rule does not have. It is
        // checked here and left out of the comparison below.
        QVERIFY(arguments.last().startsWith("-I"));
        QVERIFY(QFileInfo::exists(arguments.last().mid(2) + "/avr/io.h"));

        const QString object = file.left(file.lastIndexOf(u'.')) + ".o";
        // -n prints the command without running it, and -B prints it even if the object is up to
        // date.
        const Test::ProcessResult dryRun =
            Test::runProgram({"make", "-n", "-B", "-f", "blink.qlm", object}, folder);
        QCOMPARE(dryRun.exitCode, 0);
        QCOMPARE(QString::fromUtf8(dryRun.out).trimmed(),
                 arguments.mid(0, arguments.size() - 1).join(u' '));

        // Source and object names are relative, so the command has to run in the project folder.
        const Test::ProcessResult compiled = Test::runProgram(arguments, folder);
        QVERIFY2(compiled.exitCode == 0, compiled.err.constData());
        QVERIFY2(QFileInfo(QDir(folder).filePath(object)).size() > 0, qPrintable(object));
    }
    // An empty database would skip the loop without a failure and is caught here. The header in
    // the project must have no entry.
    QCOMPARE(files, QStringList({"main.c", "drivers/uart.c", "drivers/pulse.s"}));
}

QTEST_APPLESS_MAIN(tst_CompileCommands)
#include "tst_compilecommands.moc"
