// The recovery journal on a 5 MB buffer: what a keystroke costs the user-interface thread with
// the journal on and off, the copy handed to the writer once per write, and the write itself on
// the writer's thread. Run offscreen or under Xvfb:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_journal
#include "benchsupport.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "recovery/journalwriter.h"
#include "recovery/ui/journalkeeper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Quilor;

namespace {

constexpr qsizetype kBufferBytes = 5 * 1000 * 1000;

QByteArray fiveMegabytesOfC()
{
    QByteArray text;
    text.reserve(kBufferBytes + 100);
    for (int n = 0; text.size() < kBufferBytes; ++n)
        text += "static int value_" + QByteArray::number(n) + "(int a, int b) { return a * " +
                QByteArray::number(n % 97) + " ^ (b >> 3); } /* generated */\n";
    return text;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds per typed key in the middle of the editor's text: the key's whole handling on
// this thread, painting aside.
std::vector<double> typeKeys(TEditor &editor, int keys)
{
    QWidget *area = editor.Edit->TextArea();
    editor.Edit->GotoLineAndCenter(editor.Edit->LineCount() / 2);
    std::vector<double> ms;
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(area, &press);
        ms.push_back(msSince(timer));
        QApplication::processEvents();
    }
    return ms;
}

void print(const char *label, const std::vector<double> &ms)
{
    std::printf("%-44s median %.3f ms, max %.3f ms (%zu samples)\n", label, Median(ms),
                *std::max_element(ms.begin(), ms.end()), ms.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.c"));
    const QByteArray bytes = fiveMegabytesOfC();
    if (!WriteBenchFile(path, bytes))
        return 1;
    QTabWidget pages;
    pages.resize(1000, 700);
    pages.show();
    TProject project;
    NullParserLink parser;
    EditorTabs tabs(&pages, project, parser);
    tabs.OpenFileByPath(path);
    TEditor *editor = tabs.ActiveEditor();
    for (int i = 0; i < 10; ++i)
        app.processEvents();

    print("keystroke, journal off:", typeKeys(*editor, 300));

    JournalKeeper keeper(JournalSession::Create(dir.filePath(QStringLiteral("recovery"))));
    keeper.Watch(editor);
    print("keystroke, journal on:", typeKeys(*editor, 300));

    // A key moves Scintilla's gap to the caret; the copy moves it to the end, and the next key
    // moves it back: both are part of what a write costs this thread.
    std::vector<double> copyMs;
    std::vector<double> keyAfterCopyMs;
    for (int i = 0; i < 20; ++i) {
        typeKeys(*editor, 1);
        QElapsedTimer timer;
        timer.start();
        const QByteArray copy = editor->Edit->Utf8Text();
        copyMs.push_back(msSince(timer));
        if (copy.size() < kBufferBytes)
            return 1;
        keyAfterCopyMs.push_back(typeKeys(*editor, 1).front());
    }
    print("copy handed to the writer, once per write:", copyMs);
    print("keystroke right after that copy:", keyAfterCopyMs);

    JournalEntry entry;
    entry.Name = path;
    entry.Text = editor->Edit->Utf8Text();
    entry.BasedOn = editor->KnownFile.digest;
    entry.Changed = QDateTime::currentDateTime();
    const QString entryFile = keeper.Session()->EntryPath(999);
    std::vector<double> writeMs;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!JournalWriter::Run({{entryFile, entry}}).isEmpty())
            return 1;
        writeMs.push_back(msSince(timer));
    }
    print("journal write of the 5 MB entry (its thread):", writeMs);
    std::printf("buffer %.2f MB; targets: keystroke <= 1 ms, write <= 50 ms\n",
                double(entry.Text.size()) / 1e6);
    return 0;
}
