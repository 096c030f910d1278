#include "app/ui/mainform.h"
#include "app/workbench.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/headerscan.h"
#include "insight/parserengine.h"
#include "insight/ui/codehintbox.h"
#include "insight/ui/codeinsight.h"
#include "insight/ui/completionpopup.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

// The hints and the completion list in the real main window, over the blink example with the
// avr-libc header cache that the project start loads.
class TestHintWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void hintAndListInTheWindow();
};

void TestHintWiring::hintAndListInTheWindow()
{
    const QString include = QStringLiteral("/usr/lib/avr/include");
    QVERIFY2(QDir(include).exists(), "avr-libc is missing: run scripts/setup");
    QDir().mkpath(CacheFolder());
    {
        TCppTokenizer tokenizer;
        TCppParser scan;
        // The parser works through a pointer to the tokenizer, which is declared first and so
        // outlives it.
        scan.Tokenizer = &tokenizer;
        QStringList folders{include};
        // One level of subfolders is added, which brings in headers such as util/delay.h, the home
        // of _delay_ms.
        for (const QString &sub : QDir(include).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << include + u'/' + sub;
        for (const QString &header : HeadersToScan(folders))
            scan.QueueFile(header, false);
        // QueueFile() has only collected the names; the statements that are saved next come from
        // this call.
        scan.ParseQueue();
        QVERIFY(scan.SaveCacheFile(QDir(CacheFolder()).filePath(HeaderCacheFileName())));
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);

    Test::ScriptedAsker asker;
    // The Workbench gets a pointer to the engine, so the engine is declared first and destroyed
    // after it.
    ParserEngine engine;
    Workbench wb({}, &engine);
    TMainForm &form = wb.Window();
    form.resize(1000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(Test::Probe(wb).Commands().LoadProjectFile(folder + QStringLiteral("/blink.qlr")));
    TEditor *editor = Test::Probe(wb).Editors().FindEditor(folder + QStringLiteral("/main.c"));
    QVERIFY(editor && editor->InProject);
    Test::Probe(wb).Editors().SetActive(editor);
    QWidget *text = editor->Edit->TextArea();
    editor->Edit->SetCaretXY({1, 20});
    form.activateWindow();
    editor->Edit->TakeFocus();
    QTRY_VERIFY(text->hasFocus());

    // A library call inside a project call.
    QTest::keyClicks(text, QStringLiteral("uart_puts(strchr("));
    QApplication::processEvents();
    const CodeHintBox &box = Test::Probe(wb).HintsAndCompletion().HintBox();
    QVERIFY(box.isVisible());
    QVERIFY2(box.HintHtml().contains(QStringLiteral(" strchr ( </FONT><b>")),
             qPrintable(box.HintHtml()));
    // Over the editor area, not a pane of the splitter that holds it.
    QCOMPARE(box.parentWidget(), form.EditorPages());
    // geometry() is relative to the parent widget, so this comparison makes sense because the
    // parent was checked just above.
    QVERIFY(form.EditorPages()->rect().contains(box.geometry()));
    // The last bracket closes strchr and puts the caret back in the first argument of uart_puts.
    // The comma belongs to the inner call and must not move the hint on to a second argument.
    QTest::keyClicks(text, QStringLiteral("\"x\", 1)"));
    QApplication::processEvents();
    QVERIFY(box.HintHtml().contains(QStringLiteral("<b>const char *text</b>")));
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!box.isVisible());

    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Space, Qt::ControlModifier);
    const CompletionPopup &list = Test::Probe(wb).HintsAndCompletion().Popup();
    QVERIFY(list.isVisible());
    // Nothing is typed yet, so no statement may be filtered out.
    QCOMPARE(list.ShownCount(), engine.Statements().size());
    QVERIFY(form.rect().contains(list.geometry()));
    QVERIFY(text->hasFocus());
    QStringList names;
    // Matches() holds indices into Entries(), not the entries themselves.
    for (int index : list.Matcher().Matches())
        names << list.Matcher().Entries()[index].Insert;
    QVERIFY(names.contains(QStringLiteral("uart_putc")));

    QTest::keyClicks(text, QStringLiteral("_del"));
    names.clear();
    for (int index : list.Matcher().Matches())
        names << list.Matcher().Entries()[index].Insert;
    QVERIFY(names.contains(QStringLiteral("_delay_ms")));
    for (const QString &name : std::as_const(names))
        QVERIFY2(name.startsWith(QStringLiteral("_del"), Qt::CaseInsensitive), qPrintable(name));
    // The check that _delay_ms is among the matches comes first, since without that entry this
    // loop would have nothing to stop at.
    while (list.CurrentInsertText() != QStringLiteral("_delay_ms"))
        QTest::keyClick(text, Qt::Key_Down);
    // With the list open, Return inserts the chosen name and must not break the line.
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(!list.isVisible());
    QCOMPARE(editor->Edit->Line(21).trimmed(), QStringLiteral("_delay_ms"));
    // Columns count from 1, so behind a line of 13 characters the caret is at column 14.
    QCOMPARE(editor->Edit->CaretXY().column, editor->Edit->Line(21).size() + 1);
    QVERIFY(asker.questions.isEmpty());
}

QTEST_MAIN(TestHintWiring)
#include "tst_hintwiring.moc"
