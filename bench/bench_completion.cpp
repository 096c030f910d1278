// Completion and parameter hints over the whole avr-libc cache: the headers are parsed, written
// to a cache, loaded into a fresh parser with the blink example on top, and then, in a real
// editor window:
// - Ctrl+Space until the list has been painted (target < 50 ms),
// - each typed character until the narrowed list has been painted (target < 10 ms),
// - the statement lookup on `(` (target < 1 ms), for the last statement and for a missing name,
//   and the whole `(` key in the editor.
//
//   build/bench/bench_completion [INCLUDE_DIR] [ROUNDS]
//
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display.

#include "benchsupport.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/statementsource.h"
#include "insight/ui/codehintbox.h"
#include "insight/ui/codeinsight.h"
#include "insight/ui/completionpopup.h"
#include "project/parserlink.h"
#include "project/project.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Quilor;

namespace {

// Delivers both events synchronously, so the target's handlers have run when this returns.
// sendEvent does not take ownership, which is why the events can live on the stack.
void send(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Milliseconds from the key until the list's view has been painted.
double untilPainted(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text,
                    PaintCounter &counter)
{
    QElapsedTimer clock;
    clock.start();
    // Read before the key is sent, because the list may already be painted while the key is being
    // handled.
    const int before = counter.paints;
    send(target, key, modifiers, text);
    // Runs the event loop until the count moves. Without a paint the wait ends after 2 s, and that
    // time is returned like any other.
    while (counter.paints == before && clock.elapsed() < 2000)
        QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir temp;
    const CacheBench bench = SetUpCacheBench(app.arguments(), temp, out);
    // No headers means there is no cache to measure, so the run ends with an error code.
    if (bench.headers == 0)
        return 1;
    const QString &cacheFile = bench.cacheFile;
    const qsizetype headers = bench.headers;
    const int rounds = bench.rounds;
    // The parser keeps a pointer to the tokenizer, so the tokenizer is declared first and
    // destroyed last.
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    parser.LoadCacheFile(cacheFile);
    // Taken before the blink files are queued, so the report can tell the cached statements from
    // the total.
    const qsizetype cached = parser.Statements().size();
    const QString blink = QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/");
    for (const char *file : {"main.c", "blink.h", "drivers/uart.h", "drivers/uart.c"})
        parser.QueueFile(blink + QLatin1StringView(file), true);
    parser.ParseQueue();
    // The name serves twice: as the lookup that must succeed, and as the text typed before `(`. It
    // must therefore name something that brings up a parameter hint, or the check in the loop ends
    // the run.
    const QString lastName = parser.Statements().last().Name;

    QWidget frame;
    auto *pages = new QTabWidget(&frame);
    TProject project;
    NullParserLink link;
    EditorTabs tabs(pages, project, link);
    CodeInsight insight(pages, &frame);
    // Connected before the file is opened below; otherwise the editor's editorOpened signal would
    // be missed and the insight never attached to it.
    QObject::connect(&tabs, &EditorTabs::editorOpened, &insight, &CodeInsight::Attach);
    insight.SetParser(&parser);
    frame.resize(1000, 700);
    pages->setGeometry(0, 0, 1000, 700);
    frame.show();

    const QString source = temp.filePath(QStringLiteral("main.c"));
    // Working on a copy keeps the example's own main.c out of the run.
    QFile::copy(blink + QStringLiteral("main.c"), source);
    tabs.OpenFileByPath(source);
    TEditor *editor = tabs.ActiveEditor();
    editor->InProject = true;
    EditControl &edit = *editor->Edit;
    QWidget *text = edit.TextArea();
    edit.TakeFocus();
    edit.SetCaretXY({1, 20});
    // Lets the pending show, layout and first paint events run now, so they don't fall into the
    // first timed key.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    PaintCounter counter;
    // An item view paints on its viewport, so the filter has to sit there to see the paint events.
    QWidget *viewport = insight.Popup().View()->viewport();
    viewport->installEventFilter(&counter);

    Figures open, narrow, lookupLast, lookupMissing, bracketKey;
    qsizetype listed = 0;
    qsizetype narrowed = 0;
    for (int round = 0; round < rounds; ++round) {
        open.ms.push_back(
            untilPainted(text, Qt::Key_Space, Qt::ControlModifier, QString(), counter));
        listed = insight.Popup().ShownCount();
        // Each character is a sample of its own, so a round adds four values to narrow and one to
        // open.
        for (QChar c : QStringView(u"_del")) {
            // Qt's letter keys are consecutive from Key_A, so 'd' becomes Key_A + 3, which is
            // Key_D. The underscore lies outside that range and needs its own key.
            narrow.ms.push_back(
                untilPainted(text, c == u'_' ? Qt::Key_Underscore : Qt::Key_A + (c.unicode() - 'a'),
                             Qt::NoModifier, QString(c), counter));
        }
        narrowed = insight.Popup().ShownCount();
        // The list is closed first, so the four Backspaces that take "_del" out again go to the
        // text alone. The next round then starts from the same text.
        send(text, Qt::Key_Escape, Qt::NoModifier, QString());
        for (int i = 0; i < 4; ++i)
            send(text, Qt::Key_Backspace, Qt::NoModifier, QString());
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        const bool foundLast = FirstStatementNamed(parser, lastName).has_value();
        lookupLast.ms.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const bool foundMissing = FirstStatementNamed(parser, u"no_such_name_at_all").has_value();
        lookupMissing.ms.push_back(clock.nsecsElapsed() / 1e6);
        // A wrong answer would make the two times meaningless, so the known name must be found and
        // the invented one must not.
        if (!foundLast || foundMissing) {
            out << "lookup failed\n";
            return 1;
        }

        // The characters travel in the event's text and the key code stays 0. This typing is not
        // timed.
        for (QChar c : lastName)
            send(text, 0, Qt::NoModifier, QString(c));
        // Restarted after the name is typed, so only the bracket counts. Unlike untilPainted, this
        // measures the handling of the key and does not wait for a paint.
        clock.restart();
        send(text, Qt::Key_ParenLeft, Qt::NoModifier, QStringLiteral("("));
        bracketKey.ms.push_back(clock.nsecsElapsed() / 1e6);
        // Checked without running the event loop, so the hint must already be up when the key has
        // been handled.
        if (!insight.HintBox().isVisible()) {
            out << "no hint for " << lastName << '\n';
            return 1;
        }
        send(text, Qt::Key_Escape, Qt::NoModifier, QString());
        // The <= gives one Backspace more than the name has characters, for the bracket: a name of
        // nine characters needs ten.
        for (qsizetype i = 0; i <= lastName.size(); ++i)
            send(text, Qt::Key_Backspace, Qt::NoModifier, QString());
        QApplication::processEvents();
    }

    // Shown from the last round are the two entry counts, while the times cover all rounds.
    out << "statements:          " << parser.Statements().size() << " (" << cached
        << " from the cache of " << headers << " headers)\n"
        << "rounds:              " << rounds << " (median, worst)\n"
        << QString::asprintf(
               "Ctrl+Space, painted: %8.2f ms %8.2f ms  (%lld entries; target < 50)\n",
               open.median(), open.max(), qlonglong(listed))
        << QString::asprintf("typed char, painted: %8.2f ms %8.2f ms  (\"_del\" leaves %lld; "
                             "target < 10)\n",
                             narrow.median(), narrow.max(), qlonglong(narrowed))
        << QString::asprintf("lookup, last name:   %8.3f ms %8.3f ms  (\"%s\"; target < 1)\n",
                             lookupLast.median(), lookupLast.max(), qPrintable(lastName))
        << QString::asprintf("lookup, no match:    %8.3f ms %8.3f ms  (target < 1)\n",
                             lookupMissing.median(), lookupMissing.max())
        << QString::asprintf("`(` key in the editor:%7.3f ms %8.3f ms\n", bracketKey.median(),
                             bracketKey.max());
    return 0;
}
