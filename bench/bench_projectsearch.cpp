// Find in Project Files over a project of 500 generated C files of 1 000 lines each, timed as the
// user waits: from Return in the find window to the result rows painted in the message grid of
// the real main window (offscreen platform unless QT_QPA_PLATFORM says otherwise). Beside it
// `grep -rn` and `rg -n` with the same options over the same folder, in alternating rounds (warm
// file cache), with the search engine alone on the calling thread for reference. Prints the
// medians, the rows each found and the ratio to grep.
//
// usage: bench_projectsearch [ROUNDS]

#include "app/workbench.h"
#include "benchasker.h"
#include "benchsupport.h"
#include "editor/ui/editor.h"
#include "tools/projectsearch.h"
#include "tools/ui/findform.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Quilor;

namespace {

constexpr int kFiles = 500;
constexpr int kLines = 1000;

// The last digit of the line number picks the text, which fixes how many lines a search can match.
// A file holds 10 uart_putc lines (0, 100, up to 900), 90 step comments, 100 value_ lines, 100
// PORTB lines and 700 filler lines. Over 500 files the plain search therefore has 5 000 lines to
// find.
QByteArray sourceFile(int file)
{
    QByteArray text;
    text.reserve(kLines * 48);
    for (int line = 0; line < kLines; ++line) {
        switch (line % 10) {
        case 0:
            if (line % 100 == 0)
                text += "    uart_putc(buffer[" + QByteArray::number(line) + "]);\n";
            else
                text += "/* step " + QByteArray::number(line) + " */\n";
            break;
        case 3:
            text += "static uint8_t value_" + QByteArray::number(file) + "_" +
                    QByteArray::number(line) + " = 0x2A;\n";
            break;
        case 7:
            text +=
                "    PORTB = (PORTB & ~mask) | (1 << PB" + QByteArray::number(line % 8) + ");\n";
            break;
        default:
            text += "    if (count > limit) count = limit - offset;\n";
        }
    }
    return text;
}

// The project's files, relative to its folder; nothing when a write failed.
QStringList writeProject(const QString &folder, qint64 &bytes)
{
    QStringList files;
    QByteArray entries;
    for (int i = 0; i < kFiles; ++i) {
        // Fifty files to a folder: file 123 becomes src2/module123.c.
        files << QStringLiteral("src%1/module%2.c").arg(i / 50).arg(i);
        const QByteArray text = sourceFile(i);
        if (!WriteBenchFile(folder + u'/' + files.last(), text))
            return {};
        bytes += text.size();
        entries += "        <File path=\"" + files.last().toUtf8() + "\" open=\"0\"/>\n";
    }
    // grep and rg search the whole folder, this file included, while the engine gets just the
    // listed sources. The row counts can agree because none of the searched texts occurs in here;
    // keep it so when changing a pattern or this text.
    const QByteArray project = "<?xml version=\"1.0\"?>\n<Project>search\n    <Files>\n" + entries +
                               "    </Files>\n    <Settings>\n        <CPU>\n"
                               "            <type>atmega128</type>\n"
                               "            <clock>8000000</clock>\n        </CPU>\n"
                               "    </Settings>\n</Project>\n";
    if (!WriteBenchFile(folder + QStringLiteral("/search.qlr"), project))
        return {};
    return files;
}

// One search in three notations. The pattern and both argument lists must select the same lines,
// or the row check at the end of the case fails. grep needs -r to descend into folders, which rg
// does by itself.
struct Case
{
    const char *label;
    SearchPattern pattern;
    QStringList grepArgs;
    QStringList rgArgs;
};

// The find window as a user drives it: Find in Project Files, the pattern and options set, then
// Return in the search box; done when the grid has taken the rows and painted them.
class WindowSearch
{
public:
    // The widgets are looked up by type and object name and dereferenced at once, so the main
    // window must already hold its find form and its message grid.
    WindowSearch(Workbench &workbench, QApplication &app)
        : m_app(app), m_find(*workbench.Window().findChild<TFindForm *>()),
          m_grid(*workbench.Window()
                      .findChild<QWidget *>(QStringLiteral("CompileSheet"))
                      ->findChild<QTableView *>())
    {
        // Notes how many paints had happened when the rows arrived. That lets run() tell a paint
        // showing the new rows from an earlier one.
        QObject::connect(m_grid.model(), &QAbstractItemModel::modelReset,
                         [this] { m_paintsAtReset = m_paints.paints; });
        // A table view paints its cells on the viewport, so the filter goes there and not on the
        // view.
        m_grid.viewport()->installEventFilter(&m_paints);
    }

    // Milliseconds from Return to the rows painted; the rows the grid shows.
    double run(const SearchPattern &pattern, qsizetype &rows)
    {
        m_find.ShowFindInFiles();
        m_find.MatchCaseChk->setChecked(pattern.matchCase);
        m_find.RegExpChk->setChecked(pattern.engine == SearchEngine::RegularExpression);
        m_find.WholeWordChk->setChecked(pattern.wholeWord);
        m_find.FindBox->setEditText(pattern.text);
        m_app.processEvents();
        // -1 stands for no reset yet. It is set after the form is filled in and before the key, so
        // a reset from an earlier search cannot end this wait.
        m_paintsAtReset = -1;
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(m_find.FindBox->lineEdit(), Qt::Key_Return);
        // Needs a model reset and then a further paint: with 12 paints at the reset, the wait ends
        // once the count has moved past 12. WaitForMoreEvents sleeps while nothing is pending
        // instead of spinning.
        while (m_paintsAtReset < 0 || m_paints.paints == m_paintsAtReset)
            m_app.processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        rows = m_grid.model()->rowCount() - 1; // the grid ends in an empty row
        return ms;
    }

private:
    QApplication &m_app;
    TFindForm &m_find;
    QTableView &m_grid;
    PaintCounter m_paints;
    int m_paintsAtReset = -1;
};

// Times a command-line tool from process start to exit, so its start-up cost counts too. The
// output is counted after the clock is read, one row for each line printed.
double peerMs(const QString &program, const QStringList &args, const QString &folder,
              qsizetype &rows)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setWorkingDirectory(folder);
    // The explicit path makes rg search the folder; without one it may read the pipe on its
    // standard input.
    process.start(program, args + QStringList{QStringLiteral(".")});
    process.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    rows = process.readAllStandardOutput().count('\n');
    return ms;
}

// The result is a temporary that dies at the end of the statement, so freeing the hits is part of
// the time.
double engineMs(const ProjectSearchRequest &request, qsizetype &rows)
{
    QElapsedTimer timer;
    timer.start();
    rows = SearchProjectFiles(request).hits.size();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to precede the QApplication, which chooses its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUILOR_HOME", QFile::encodeName(home.path())); // no settings of the user's
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to one round.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (grep.isEmpty() || rg.isEmpty()) {
        std::fprintf(stderr, "grep and rg are needed (Debian packages grep and ripgrep)\n");
        return 1;
    }
    SilentAsker asker;
    setAsker(&asker);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("search"));
    qint64 bytes = 0;
    QStringList files = writeProject(folder, bytes);
    if (files.isEmpty())
        return 1;
    // The project file lists relative names; the engine's request gets full paths.
    for (QString &file : files)
        file = folder + u'/' + file;

    Workbench workbench({folder + QStringLiteral("/search.qlr")});
    workbench.Window().resize(1200, 800);
    workbench.Window().show();
    QElapsedTimer opening;
    opening.start();
    // The project opens while the event loop runs, and the window title shows when it is there.
    // The wait gives up after ten seconds and goes on.
    while (!workbench.Window().windowTitle().startsWith(u"search") && opening.elapsed() < 10000)
        app.processEvents(QEventLoop::AllEvents, 50);
    WindowSearch window(workbench, app);
    std::printf("%d files x %d lines, %.1f MB, platform %s, median of %d alternating rounds\n",
                kFiles, kLines, double(bytes) / 1e6, qPrintable(QApplication::platformName()),
                rounds);

    // In each pattern the first flag is match case and the second whole word, mirrored by -i and
    // -w in the tools' arguments.
    const std::vector<Case> cases = {
        {"plain",
         {"uart_putc", SearchEngine::Plain, true, false},
         {"-rnF", "uart_putc"},
         {"-nF", "uart_putc"}},
        {"ignore case",
         {"portb", SearchEngine::Plain, false, false},
         {"-rniF", "portb"},
         {"-niF", "portb"}},
        {"whole word",
         {"mask", SearchEngine::Plain, true, true},
         {"-rnwF", "mask"},
         {"-nwF", "mask"}},
        {"regex",
         {"PORTB.*PB[0-3]", SearchEngine::RegularExpression, true, false},
         {"-rnE", "PORTB.*PB[0-3]"},
         {"-n", "PORTB.*PB[0-3]"}},
    };
    std::printf("%-12s %8s %8s %8s %8s %8s %8s\n", "", "Quilor", "grep", "rg", "engine", "rows",
                "÷ grep");
    bool rowsAgree = true;
    for (const Case &c : cases) {
        Figures ours, theirs, ripgrep, engine;
        qsizetype rows = 0, grepRows = 0, rgRows = 0, engineRows = 0;
        const ProjectSearchRequest request{c.pattern, files, {}, true};
        // Each measure adds one time and overwrites its row count, so the comparison below uses
        // the counts of the last round.
        const std::function<void()> measures[] = {
            [&] { ours.ms.push_back(window.run(c.pattern, rows)); },
            [&] { theirs.ms.push_back(peerMs(grep, c.grepArgs, folder, grepRows)); },
            [&] { ripgrep.ms.push_back(peerMs(rg, c.rgArgs, folder, rgRows)); },
            [&] { engine.ms.push_back(engineMs(request, engineRows)); },
        };
        for (int round = 0; round < rounds; ++round) {
            // Even rounds run 0, 1, 2, 3 and odd rounds 3, 2, 1, 0, so that a drift in machine
            // speed does not always hit the same contender.
            for (int i = 0; i < 4; ++i)
                measures[round % 2 ? 3 - i : i]();
        }
        // Missing the target adds a remark to the line but leaves the exit code alone.
        std::printf("%-12s %8.1f %8.1f %8.1f %8.1f %8lld %8.2f%s\n", c.label, ours.median(),
                    theirs.median(), ripgrep.median(), engine.median(), (long long)rows,
                    ours.median() / theirs.median(),
                    ours.median() <= theirs.median() ? "" : "  <-- target: <= 1.0");
        if (rows != grepRows || rows != rgRows || rows != engineRows) {
            std::printf("%-12s rows differ: Quilor %lld, grep %lld, rg %lld, engine %lld\n", "",
                        (long long)rows, (long long)grepRows, (long long)rgRows,
                        (long long)engineRows);
            rowsAgree = false;
        }
    }
    // The asker is a local object, so it is unregistered before it goes out of scope.
    setAsker(nullptr);
    // 2 reports differing row counts, as against 1 for a failed set-up.
    return rowsAgree ? 0 : 2;
}
