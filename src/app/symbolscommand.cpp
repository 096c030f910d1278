/*
 * Parses the given files as one set and prints a line for each resulting statement on stdout. A
 * path that is not a file is reported and skipped; the others are still parsed, but the command
 * returns kCannotOpen.
 */
#include "app/commands.h"

#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include <QFileInfo>
#include <QTextStream>

namespace Quilor::CommandLine {

int ListSymbolsCommand(const QStringList &args)
{
    QTextStream err(stderr);
    if (args.isEmpty()) {
        err << "usage: quilor --symbols FILE...\n";
        return kCannotOpen;
    }
    int result = kOk;
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    for (const QString &file : args) {
        if (!QFileInfo(file).isFile()) {
            err << "quilor: cannot read " << file << '\n';
            result = kCannotOpen;
            continue;
        }
        // Only queued here: ParseQueue must run before Statements() is read.
        parser.QueueFile(file, true);
    }
    parser.ParseQueue();
    QTextStream out(stdout);
    for (const TStatement &s : parser.Statements())
        out << StatementLine(s) << '\n';
    return result;
}

} // namespace Quilor::CommandLine
