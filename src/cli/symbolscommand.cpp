/*
 * Parses the C++ files named on the command line and prints one line for each statement the parser
 * collected. The files are queued first and parsed together; warnings go to stderr and the listing
 * to stdout, so the output can be piped.
 */
#include "cli/commands.h"

#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace Quilor::CommandLine {

int ListSymbolsCommand(const QStringList &args)
{
    QCommandLineParser arguments;
    if (!ReadModeArguments(arguments, Mode::Symbols, args, Names::OneOrMore))
        return kCannotOpen;
    QTextStream err(stderr);
    int result = kOk;
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    parser.OnFileSkipped = [&](const QString &file, const QString &reason) {
        err << "quilor: warning: " << file << " not parsed: " << reason << '\n';
    };
    for (const QString &file : arguments.positionalArguments()) {
        if (!QFileInfo(file).isFile()) {
            err << "quilor: cannot read " << file << '\n';
            // An unreadable file sets the exit code but does not end the run: the other files are
            // still parsed and listed.
            result = kCannotOpen;
            continue;
        }
        // The parser resolves no name against the current folder; the command line does.
        parser.QueueFile(QFileInfo(file).absoluteFilePath(), true);
    }
    parser.ParseQueue();
    QTextStream out(stdout);
    for (const TStatement &s : parser.Statements())
        out << StatementLine(s) << '\n';
    return result;
}

} // namespace Quilor::CommandLine
