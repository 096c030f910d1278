// Quick Open and Go to Definition over the whole avr-libc cache plus 50 generated project
// files with blink on top, in a real editor window:
// - each typed character in Quick Open until the narrowed list has been painted (target ≤ 30 ms),
//   and opening Quick Open (building its index) until its list has been painted,
// - F2 on a project function until the jump's editor has been painted (target ≤ 20 ms), with the
//   target file open already and not yet open, and F2 on a library macro (the library headers the
//   file includes are read for their `#define` lines).
//
//   build/bench/bench_navigation [INCLUDE_DIR] [ROUNDS]
//
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display.

#include "benchsupport.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/parserengine.h"
#include "insight/ui/navigationcommands.h"
#include "insight/ui/quickopenwindow.h"
#include "project/parserlink.h"
#include "project/project.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Quilor;

namespace {

// Milliseconds from `act` until `counter` has seen a paint.
template <class Act> double untilPainted(PaintCounter &counter, Act act)
{
    QElapsedTimer clock;
    clock.start();
    // The count is read before act() runs, so a paint that arrives while act() is still working
    // also ends the wait.
    const int before = counter.paints;
    act();
    // If no paint comes, the loop gives up after two seconds and the sample reads about 2000 ms
    // instead of hanging the run.
    while (counter.paints == before && clock.elapsed() < 2000)
        QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

// The key code is 0 and only the event's text carries the character. sendEvent delivers
// synchronously, so the widget has handled the key on return, while repaints it scheduled still
// wait for the event loop.
void typeInto(QWidget *target, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
}

// Joins the row texts in order, so two results differ when a row is added, removed, moved or
// renamed, but not when only the selection changes.
QString rowTexts(const QListWidget &list)
{
    QString texts;
    for (int row = 0; row < list.count(); ++row)
        texts += list.item(row)->text() + u'\n';
    return texts;
}

// 50 project files: 25 sources of 20 functions each and their headers.
QStringList writeProject(const QString &folder)
{
    // Returns the paths written, or an empty list as soon as one file fails, even if earlier ones
    // are already on disk. The folder must exist.
    QStringList files;
    for (int n = 0; n < 25; ++n) {
        QString header, source;
        source += QStringLiteral("#include \"module%1.h\"\n\n").arg(n);
        for (int f = 0; f < 20; ++f) {
            header += QStringLiteral("void module%1_step%2(int value);\n").arg(n).arg(f);
            source += QStringLiteral("void module%1_step%2(int value)\n{\n    (void)value;\n}\n\n")
                          .arg(n)
                          .arg(f);
        }
        // arg() replaces both %1 marks at once, so n = 3 gives "#define MODULE3_SIZE 3".
        header += QStringLiteral("#define MODULE%1_SIZE %1\n").arg(n);
        for (const auto &[name, text] : {std::pair{QStringLiteral("module%1.h"), header},
                                         std::pair{QStringLiteral("module%1.c"), source}}) {
            const QString path = QDir(folder).filePath(name.arg(n));
            // The file closes at the end of each pass, which flushes it before the engine reads
            // it.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
                return {};
            files << path;
        }
    }
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir temp;
    const CacheBench bench = SetUpCacheBench(app.arguments(), temp, out);
    if (bench.headers == 0)
        return 1;
    const QString &cacheFile = bench.cacheFile;
    const qsizetype headers = bench.headers;
    const int rounds = bench.rounds;
    ParserEngine engine;
    engine.LoadCacheFile(cacheFile);
    // Counted before the project files are parsed, so the report can tell the cache's share from
    // the total.
    const qsizetype cached = engine.Statements().size();

    const QString folder = temp.filePath(QStringLiteral("project"));
    // Creates the project folder and its subfolder in one call. It has to come first, as neither
    // writeProject nor QFile::copy makes missing folders.
    QDir().mkpath(folder + QStringLiteral("/drivers"));
    QStringList files = writeProject(folder);
    const QString blink = QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/");
    for (const char *file : {"main.c", "blink.h", "drivers/uart.h", "drivers/uart.c"}) {
        const QString path = QDir(folder).filePath(QLatin1StringView(file));
        QFile::copy(blink + QLatin1StringView(file), path);
        files << path;
    }
    for (const QString &file : files)
        engine.QueueFile(file, true);
    engine.ParseQueue();

    // Owns the tab widget and the actions through Qt's parent links. Being declared before tabs
    // and navigation, it is destroyed after them, so their pointers stay valid to the end.
    QWidget frame;
    auto *pages = new QTabWidget(&frame);
    TProject project;
    NullParserLink link;
    EditorTabs tabs(pages, project, link);
    NavigationActions actions;
    // The loop takes the addresses of the struct's pointers, so each new action lands in the
    // struct before navigation receives it.
    for (QAction **action : {&actions.GoToDefinition, &actions.GoToDeclaration, &actions.Back,
                             &actions.Forward, &actions.SwitchHeaderSource, &actions.FindUsages,
                             &actions.QuickOpen, &actions.ToggleComment})
        *action = new QAction(&frame);
    NavigationCommands navigation(tabs, &engine, actions, &frame);
    // This callback and the next capture locals by reference, which holds because files and folder
    // are declared earlier and so outlive navigation.
    navigation.ProjectFiles = [&files] {
        return files;
    };
    navigation.ProjectFolder = [&folder] {
        return folder;
    };
    navigation.JumpColor = [] {
        return QColor(Qt::yellow);
    };
    frame.resize(1000, 700);
    pages->setGeometry(0, 0, 1000, 700);
    // Widgets get paint events only once shown, and the waits below depend on those.
    frame.show();

    const QString mainFile = QDir(folder).filePath(QStringLiteral("main.c"));
    tabs.OpenFileByPath(mainFile);
    TEditor *mainEditor = tabs.ActiveEditor();
    // Lets the work left over from opening main.c run now rather than inside the first sample.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    Figures quickOpen, keystroke, firstJump, jump, libraryJump;
    qsizetype entries = 0;
    qsizetype shown = 0;
    // The letters occur in this order in "uart_puts" (u, then puts), so this exercises abbreviated
    // matching. Five characters give five keystroke samples a round.
    const QString typed = QStringLiteral("uputs");
    for (int round = 0; round < rounds; ++round) {
        PaintCounter listPaints;
        QuickOpenWindow *window = nullptr;
        // The list can be reached only after the command has run, so the filter goes on inside the
        // timed call and just later paints count.
        quickOpen.ms.push_back(untilPainted(listPaints, [&] {
            navigation.QuickOpenExecute();
            window = navigation.QuickOpen();
            window->List()->viewport()->installEventFilter(&listPaints);
        }));
        for (QChar c : typed) {
            // A key that leaves the rows as they were repaints nothing: its time is the key's.
            const QString before = rowTexts(*window->List());
            // The clock starts after the old rows are collected. Collecting the new ones for the
            // comparison does fall inside the sample.
            QElapsedTimer clock;
            clock.start();
            typeInto(window->Input(), c);
            if (rowTexts(*window->List()) == before) {
                QApplication::processEvents();
                keystroke.ms.push_back(clock.nsecsElapsed() / 1e6);
            } else {
                // The rows have already changed here, so the wait is for the next paint after the
                // key was handled.
                const int paints = listPaints.paints;
                while (listPaints.paints == paints && clock.elapsed() < 2000)
                    QApplication::processEvents();
                keystroke.ms.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
        shown = window->List()->count();
        // An empty list has no current item, so that is tested before its text is read.
        if (!window->List()->currentItem() ||
            !window->List()->currentItem()->text().startsWith(QStringLiteral("uart_puts"))) {
            out << "Quick Open did not find uart_puts\n";
            return 1;
        }
        window->close();
        QApplication::processEvents();

        // F2 on "uart_puts" in main.c; the first round opens uart.c.
        tabs.SetActive(mainEditor);
        // Column first, then line. The position is tied to the text of the example's main.c:
        // moving the call there means changing it here.
        mainEditor->Edit->SetCaretXY({7, 23});
        QApplication::processEvents();
        PaintCounter editorPaints;
        const double ms = untilPainted(editorPaints, [&] {
            // After the jump the active editor is the target, so the paint counted is that of
            // uart.c. A scroll area's paint events go to its viewport, hence the filter there.
            navigation.GoToDefinitionExecute();
            static_cast<QAbstractScrollArea *>(tabs.ActiveEditor()->Edit->TextArea())
                ->viewport()
                ->installEventFilter(&editorPaints);
        });
        (round == 0 ? firstJump : jump).ms.push_back(ms);
        // Checked outside the timing, so that a repaint without a jump cannot pass as a fast
        // result.
        if (!tabs.ActiveEditor()->FullPath.endsWith(QStringLiteral("drivers/uart.c"))) {
            out << "Go to Definition did not reach uart.c\n";
            return 1;
        }

        // F2 on F_CPU in main.c: a macro of <util/delay.h>, which main.c includes.
        tabs.SetActive(mainEditor);
        mainEditor->Edit->SetText(mainEditor->Edit->Text() + QStringLiteral("long f = F_CPU;\n"));
        // F_CPU fills characters 10 to 14 of the appended line, so column 11 falls inside the name
        // whether columns count from 0 or 1.
        mainEditor->Edit->SetCaretXY({11, mainEditor->Edit->LineCount() - 1});
        QApplication::processEvents();
        // Unlike the jump above, this runs one pass of the event loop and does not wait for a
        // paint. Nothing closes the tab, so the first round's opening of delay.h is in the same
        // figures as the later jumps.
        QElapsedTimer clock;
        clock.start();
        navigation.GoToDefinitionExecute();
        QApplication::processEvents();
        libraryJump.ms.push_back(clock.nsecsElapsed() / 1e6);
        if (!tabs.ActiveEditor()->FullPath.endsWith(QStringLiteral("util/delay.h"))) {
            out << "Go to Definition did not find F_CPU\n";
            return 1;
        }
        // Takes the added line back through the saved pointer, as main.c is no longer the active
        // tab, so lines do not pile up from round to round.
        mainEditor->Edit->Undo();
    }
    entries = engine.Statements().size() + files.size();

    out << "statements:           " << engine.Statements().size() << " (" << cached
        << " from the cache of " << headers << " headers), " << files.size() << " project files\n"
        << "rounds:               " << rounds << " (median, worst)\n"
        << QString::asprintf("Quick Open, painted:  %8.2f ms %8.2f ms  (index of about %lld)\n",
                             quickOpen.median(), quickOpen.max(), qlonglong(entries))
        << QString::asprintf("keystroke, painted:   %8.2f ms %8.2f ms  (\"%s\" leaves %lld; "
                             "target <= 30)\n",
                             keystroke.median(), keystroke.max(), qPrintable(typed),
                             qlonglong(shown))
        << QString::asprintf("F2, file opened:      %8.2f ms             (target <= 20)\n",
                             firstJump.median())
        << QString::asprintf("F2, tab open:         %8.2f ms %8.2f ms  (target <= 20)\n",
                             jump.median(), jump.max())
        << QString::asprintf("F2, library macro:    %8.2f ms %8.2f ms  (F_CPU)\n",
                             libraryJump.median(), libraryJump.max());
    // The targets are only printed: a slow run still exits with 0, while a failed setup or a
    // missed jump exits with 1.
    return 0;
}
