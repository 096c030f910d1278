// Opening a 50 000-line, 2 MB C file: time from the Open command to the first paint of its
// editor, and the time per typed key in the middle of it. Run offscreen or under Xvfb:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_openfile
#include "benchasker.h"
#include "benchsupport.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Quilor;

namespace {

// Notes the first paint of any widget inside `area` after it is armed.
class PaintWatch final : public QObject
{
public:
    // Null means nothing is watched. The run lambda points it at the tab widget while a file
    // opens, and at the editor's text area once that exists.
    QWidget *area = nullptr;
    bool painted = false;
    // Installed on the application, so it sees the events of every widget. It returns false so
    // that the paint event still reaches its widget. The flag goes up just before that delivery,
    // but the waiting loops test it after processEvents returns, so the painting itself is inside
    // the measured time.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget type test has to come before the cast, because the application filter also
        // sees events of objects that are not widgets.
        if (area && event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == area || area->isAncestorOf(static_cast<QWidget *>(watched))))
            painted = true;
        return false;
    }
};

// Builds the text in blocks of five lines: the comment, the signature, the opening brace, the
// return and the closing brace. So 50 000 lines make 10 000 functions, each with its own name.
QByteArray bigCFile()
{
    QByteArray text;
    text.reserve(2'100'000);
    int line = 0;
    while (line < 50'000) {
        text += "/* block " + QByteArray::number(line) +
                " of the generated source: a comment about as long as the real ones get, or longer "
                "*/\n";
        text += "static int value_" + QByteArray::number(line) + "(int a, int b)\n{\n";
        text += "    return (a * " + QByteArray::number(line % 97) +
                ") ^ (b >> 3) ^ (a + b) * (int)sizeof(long); /* mixed */\n}\n";
        line += 5;
    }
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SilentAsker asker;
    setAsker(&asker);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.c"));
    const QByteArray bytes = bigCFile();
    if (!WriteBenchFile(path, bytes))
        return 1;

    QTabWidget pages;
    pages.resize(1000, 700);
    pages.show();
    TProject project;
    NullParserLink parser;
    EditorTabs tabs(&pages, project, parser);
    PaintWatch watch;
    app.installEventFilter(&watch);
    // Lets the empty window finish its own showing and painting, so that this is not charged to
    // the first round.
    for (int i = 0; i < 10; ++i)
        app.processEvents();

    // Measures one highlighter: seven timed opens, then 200 timed keys in the editor left from the
    // last open. The factory is set before the first open so that all seven use it.
    auto run = [&](const char *label, HighlighterFactory factory) {
        tabs.SetHighlighterFactory(std::move(factory));
        std::vector<double> openMs;
        for (int round = 0; round < 7; ++round) {
            watch.painted = false;
            // The new editor is not known before the call returns, so the whole tab widget is
            // watched until then.
            watch.area = &pages;
            QElapsedTimer timer;
            timer.start();
            tabs.OpenFileByPath(path);
            TEditor *editor = tabs.ActiveEditor();
            watch.area = editor->Edit->TextArea();
            while (!watch.painted)
                app.processEvents(QEventLoop::AllEvents, 5);
            openMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The seventh editor stays open for the typing test below.
            if (round < 6)
                tabs.EditorClosed(editor);
        }

        TEditor *editor = tabs.ActiveEditor();
        QWidget *area = editor->Edit->TextArea();
        editor->Edit->GotoLineAndCenter(editor->Edit->LineCount() / 2);
        // Handles the events left by the jump, so that its repaint is not counted for the first
        // key.
        app.processEvents();
        std::vector<double> keyMs;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            // Delivered synchronously: the editor has handled the key when this returns, and that
            // work is in the time.
            QApplication::sendEvent(area, &press);
            // Cleared after the key is handled, so the wait ends at a paint that the event loop
            // delivers afterwards.
            watch.painted = false;
            watch.area = area;
            while (!watch.painted)
                app.processEvents(QEventLoop::AllEvents, 5);
            keyMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-28s open to first paint: median %.1f ms, max %.1f ms (%d lines, %.2f MB)\n",
                    label, Median(openMs), *std::max_element(openMs.begin(), openMs.end()),
                    editor->Edit->LineCount(), double(bytes.size()) / 1e6);
        std::printf("%-28s typed key to repaint: median %.2f ms, max %.2f ms\n", label,
                    Median(keyMs), *std::max_element(keyMs.begin(), keyMs.end()));
        // The typed letters were never saved. The mark is cleared before the close, and the next
        // highlighter opens the same file from disk.
        editor->SetModified(false);
        tabs.EditorClosed(editor);
    };
    run("AVR C highlighter", nullptr);
    run("no highlighter", [](const QString &, QObject *) -> QsciLexer * { return nullptr; });
    return 0;
}
