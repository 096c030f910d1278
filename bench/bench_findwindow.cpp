// Replace All pressed in the find window over an editor tab that holds a 50 000-line C file with
// 100 000 matches: the whole way from the window through the search engine into the editing
// control (one undo step, the highlighter restyling what it shows). Also a Find Next that wraps
// round from the end, and the undo of the replacement. Prints milliseconds, median of 5.

#include "benchasker.h"
#include "benchsupport.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "tools/ui/findform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quilor;

namespace {

// Calls prepare before each of the five runs and outside the clock, because the work measured here
// changes the text or the caret and has to start from the same state each time. Returns the middle
// one of the sorted times.
double medianMs(const std::function<void()> &prepare, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        QCoreApplication::processEvents(); // the repaint that follows
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentAsker asker(true); // Replace All reports its count
    setAsker(&asker);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.c"));
    const QByteArray source = PortbLines().toUtf8();
    if (!WriteBenchFile(path, source))
        return 1;

    QWidget main;
    auto *pages = new QTabWidget(&main);
    TProject project;
    NullParserLink parser;
    EditorTabs tabs(pages, project, parser);
    main.resize(900, 700);
    pages->resize(900, 700);
    main.show();
    tabs.OpenFileByPath(path);
    TEditor *editor = tabs.ActiveEditor();
    if (!editor)
        return 1;
    EditControl &edit = *editor->Edit;
    const QString original = edit.Text();
    TFindForm form(tabs, &main);

    const auto reset = [&] {
        edit.SetText(original);
        edit.SetCaretXY({1, 1});
    };
    const auto replaceAll = [&](bool regex, const char *pattern, const char *replacement) {
        form.hide();
        form.ShowReplace();
        form.RegExpChk->setChecked(regex);
        form.FindBox->setEditText(QString::fromLatin1(pattern));
        form.ReplaceBox->setEditText(QString::fromLatin1(replacement));
        form.ReplaceAllBtn->click();
    };
    std::printf("big.c: 50000 lines, %.2f MB, highlighter %s\n", double(source.size()) / 1e6,
                edit.Highlighter() ? "on" : "off");

    const double plain = medianMs(reset, [&] { replaceAll(false, "PORTB", "PORTD"); });
    if (!edit.Text().contains(u"PORTD = (PORTD") || edit.Text().contains(u"PORTB"))
        return 2;
    std::printf("Replace All, plain, 100000 matches: %.1f ms\n", plain);
    const double regex =
        medianMs(reset, [&] { replaceAll(true, "PORT([A-D]) = \\(PORT\\1", "PORT\\1 = (PIN\\1"); });
    std::printf("Replace All, regex with a back reference, 50000 matches: %.1f ms\n", regex);
    const auto replaced = [&] {
        reset();
        replaceAll(false, "PORTB", "PORTD");
    };
    const double undo = medianMs(replaced, [&] { edit.Undo(); });
    if (edit.Text() != original)
        return 3;
    std::printf("Undo of the plain Replace All (one step): %.1f ms\n", undo);

    const auto atEnd = [&] {
        reset();
        edit.SetCaretXY({1, 50'001});
        form.hide();
        form.ShowFind();
        form.RegExpChk->setChecked(false);
        form.FindBox->setEditText(QStringLiteral("mask_0)"));
    };
    const double wrap = medianMs(atEnd, [&] { form.NextBtn->click(); });
    if (edit.SelText() != u"mask_0)")
        return 4;
    std::printf("Find from the end that wraps round to line 1: %.1f ms\n", wrap);
    setAsker(nullptr);
    return 0;
}
