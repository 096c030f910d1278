// Dumps everything the code-insight engine produces, so that two builds can be compared byte for
// byte: token lists, and the parser's whole state and event trail after each step of a script.
//
//   build/bench/insight_dump tokens FILE...
//   build/bench/insight_dump script SCRIPT
//
// A script holds one command a line, fields separated by tabs:
//   queue PATH PROJECT | parsequeue | refresh PATH PROJECT ONLYIFNOTPARSED UPDATEVIEW |
//   parseone PATH VISIBLE SILENT RESOLVE | clear KEEPCACHED | save FILE | load FILE |
//   headers LOCAL GLOBAL | system FOLDER | nolog | dump
// (flags 0 or 1). Timings are left out of the log lines; everything else is printed as it comes.
// `nolog` takes the log handler away, as the program runs the parser.

#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>

using namespace Quilor;

namespace {

// Keeps each record on one line and leaves the tabs free as separators. The backslash is doubled
// too, so that a real tab (\t) and the two characters backslash and t (\\t) stay distinct in the
// output.
QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

void dumpState(QTextStream &out, const TCppParser &parser)
{
    out << "-- state: NextId " << parser.NextId() << " BaseIndex " << parser.BaseIndex() << '\n';
    for (const TStatement &s : parser.Statements()) {
        // Position alone identifies a field, so the order is part of the format that two builds
        // must share. Enumerations and flags go out as numbers. The last field looks the statement
        // up again by its Id, which exposes a lookup that no longer agrees with the list.
        const QStringList fields = {QString::number(s.Id),
                                    QString::number(s.ParentId),
                                    QString::number(int(s.Kind)),
                                    QString::number(int(s.Scope)),
                                    QString::number(int(s.Visibility)),
                                    QString::number(s.IsDeclaration),
                                    QString::number(s.Line),
                                    QString::number(s.OtherLine),
                                    escaped(s.FileName),
                                    escaped(s.OtherFile),
                                    escaped(s.Name),
                                    escaped(s.ShortName),
                                    escaped(s.TypeText),
                                    escaped(s.Args),
                                    escaped(s.DeclText),
                                    escaped(s.BaseIds),
                                    escaped(s.BaseNames),
                                    QString::number(s.InBrowser),
                                    QString::number(s.FromCache),
                                    QString::number(s.InProjectFile),
                                    QString::number(parser.IndexOfStatementId(s.Id))};
        out << "S\t" << fields.join(u'\t') << '\n';
    }
    const auto list = [&](const char *name, const QStringList &files) {
        for (const QString &file : files)
            out << name << '\t' << escaped(file) << '\n';
    };
    list("scanned", parser.ScannedFiles());
    list("cached", parser.CacheContents());
    list("queued", parser.FilesToScan());
    list("project", parser.ProjectFiles());
    for (const TIncludesRec &rec : parser.Includes())
        out << "include\t" << escaped(rec.FileName) << '\t' << escaped(rec.IncludeList) << '\n';
    // The cache image is reduced to a SHA-256 digest: a changed byte shows as a difference, though
    // not where it is.
    out << "cache bytes "
        << QCryptographicHash::hash(parser.CacheBytes(), QCryptographicHash::Sha256).toHex()
        << '\n';
}

int dumpTokens(const QStringList &files, QTextStream &out)
{
    TCppTokenizer tokenizer;
    for (const QString &file : files) {
        // One tokenizer serves all the files, so the previous file's tokens have to go before the
        // next scan.
        tokenizer.ClearTokens();
        tokenizer.ScanFile(file);
        out << "== " << file << '\n' << tokenizer.Dump() << '\n';
    }
    return 0;
}

// Runs the commands in order on a single parser, so each one acts on the state the earlier ones
// left. Returns 1 for an unreadable script or an unknown command, else 0.
int runScript(const QString &scriptFile, QTextStream &out)
{
    QFile script(scriptFile);
    if (!script.open(QIODevice::ReadOnly)) {
        out << "cannot read " << scriptFile << '\n';
        return 1;
    }
    // Declared before the parser, which is given a pointer to it, and so destroyed after it.
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    parser.LogStatements = true;
    QString progressFile;
    qint64 progressCalls = 0;
    qint64 progressSum = 0;
    // Progress calls are gathered into one line per run, with their count and sum. The other
    // handlers call this before they print, so the line lands in the trail where the run ended;
    // with no calls pending it prints nothing.
    const auto flushProgress = [&] {
        if (progressCalls > 0)
            out << "E file progress " << escaped(progressFile) << ' ' << progressCalls << ' '
                << progressSum << '\n';
        progressCalls = progressSum = 0;
    };
    const auto event = [&](const char *name) {
        // The returned handler outlives this call, so it copies `name` but can refer to `out` and
        // flushProgress, which belong to the enclosing function.
        return [&out, &flushProgress, name] {
            flushProgress();
            out << "E " << name << '\n';
        };
    };
    parser.OnStartParsing = event("start");
    parser.OnEndParsing = event("end");
    parser.OnUpdate = event("update");
    parser.OnBusy = event("busy");
    parser.OnLogStatement = [&](const QString &msg) {
        // Lines with a duration differ from run to run. They are dropped before the flush, so that
        // they do not split a progress run either.
        if (msg.contains(QLatin1String(" seconds.")))
            return;
        flushProgress();
        out << "L " << escaped(msg) << '\n';
    };
    parser.OnFileProgress = [&](const QString &file, int total, int current) {
        if (file != progressFile)
            flushProgress();
        progressFile = file;
        ++progressCalls;
        // Weighting total by 31 tells a call with 100 and 10 (3110) from one with 10 and 100
        // (410). The order of calls within a run does not show in the sum.
        progressSum += qint64(total) * 31 + current;
    };
    parser.OnTotalProgress = [&](const QString &file, int total, int current) {
        flushProgress();
        out << "E total " << escaped(file) << ' ' << total << ' ' << current << '\n';
    };

    while (!script.atEnd()) {
        // chopped(1) takes off the newline, so the script's last line needs one as well. A blank
        // line becomes one empty field, which keeps f[0] valid.
        const QString line = QString::fromUtf8(script.readLine()).chopped(1);
        const QStringList f = line.split(u'\t');
        // value() yields an empty string past the end, so a missing flag counts as 0 and a missing
        // path as empty.
        const auto flag = [&](int i) {
            return f.value(i) == QLatin1String("1");
        };
        const QString &command = f[0];
        flushProgress();
        out << "> " << escaped(line) << '\n';
        if (command == QLatin1String("queue"))
            parser.QueueFile(f.value(1), flag(2));
        else if (command == QLatin1String("parsequeue"))
            parser.ParseQueue();
        else if (command == QLatin1String("refresh"))
            parser.RefreshFile(f.value(1), flag(2), flag(3), flag(4));
        else if (command == QLatin1String("parseone"))
            parser.ParseOneFile(f.value(1), flag(2), flag(3), flag(4));
        else if (command == QLatin1String("clear"))
            parser.ClearStatements(flag(1));
        else if (command == QLatin1String("save"))
            out << "saved " << parser.SaveCacheFile(f.value(1)) << '\n';
        else if (command == QLatin1String("load"))
            out << "loaded " << parser.LoadCacheFile(f.value(1)) << '\n';
        else if (command == QLatin1String("headers")) {
            parser.ParseLocalHeaders = flag(1);
            parser.ParseGlobalHeaders = flag(2);
        } else if (command == QLatin1String("system"))
            parser.SystemIncludeFolders << f.value(1);
        else if (command == QLatin1String("nolog")) {
            // Logging stays off for the rest of the script: no command sets the handler again.
            parser.LogStatements = false;
            parser.OnLogStatement = nullptr;
        } else if (command == QLatin1String("dump"))
            dumpState(out, parser);
        else if (!command.isEmpty()) {
            // Blank lines are echoed and passed over; any other unknown word ends the script here.
            out << "unknown command " << command << '\n';
            return 1;
        }
        flushProgress();
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    // args[0] is the program, so `tokens` needs at least one file and `script` takes exactly one.
    if (args.size() >= 3 && args[1] == QLatin1String("tokens"))
        return dumpTokens(args.mid(2), out);
    if (args.size() == 3 && args[1] == QLatin1String("script"))
        return runScript(args[2], out);
    out << "usage: insight_dump tokens FILE... | insight_dump script SCRIPT\n";
    return 1;
}
