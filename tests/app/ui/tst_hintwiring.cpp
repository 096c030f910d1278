#include "app/ui/mainform.h"
#include "app/workbench.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/ui/codehintbox.h"
#include "insight/ui/codeinsight.h"
#include "insight/ui/completionpopup.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

// The hints and the completion list in the real main window, over the blink example.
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
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    TCppTokenizer tokenizer;
    TCppParser parser;
    parser.Tokenizer = &tokenizer;
    for (const char *file : {"/main.c", "/drivers/uart.h"})
        parser.QueueFile(folder + QLatin1StringView(file), true);
    parser.ParseQueue();

    Test::ScriptedAsker asker;
    Workbench wb;
    wb.HintsAndCompletion().SetParser(&parser);
    TMainForm &form = wb.Window();
    form.resize(1000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(wb.Commands().LoadProjectFile(folder + QStringLiteral("/blink.qlr")));
    TEditor *editor = wb.Editors().FindEditor(folder + QStringLiteral("/main.c"));
    QVERIFY(editor && editor->InProject);
    wb.Editors().SetActive(editor);
    QWidget *text = editor->Edit->TextArea();
    editor->Edit->SetCaretXY({1, 20});
    form.activateWindow();
    editor->Edit->TakeFocus();
    QTRY_VERIFY(text->hasFocus());

    QTest::keyClicks(text, QStringLiteral("uart_puts("));
    QApplication::processEvents();
    const CodeHintBox &box = wb.HintsAndCompletion().HintBox();
    QVERIFY(box.isVisible());
    QVERIFY(box.HintHtml().contains(QStringLiteral("<b>const char *text</b>")));
    // Over the editor area, not a pane of the splitter that holds it.
    QCOMPARE(box.parentWidget(), form.EditorPages());
    QVERIFY(form.EditorPages()->rect().contains(box.geometry()));
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!box.isVisible());

    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("uart_"));
    QTest::keyClick(text, Qt::Key_Space, Qt::ControlModifier);
    const CompletionPopup &list = wb.HintsAndCompletion().Popup();
    QVERIFY(list.isVisible());
    QVERIFY(form.rect().contains(list.geometry()));
    QVERIFY(text->hasFocus());
    QTest::keyClicks(text, QStringLiteral("putc"));
    QCOMPARE(list.CurrentInsertText(), QStringLiteral("uart_putc"));
    QTest::keyClick(text, Qt::Key_Tab);
    QVERIFY(!list.isVisible());
    QCOMPARE(editor->Edit->Line(21).trimmed(), QStringLiteral("uart_putc"));
    QVERIFY(asker.questions.isEmpty());
}

QTEST_MAIN(TestHintWiring)
#include "tst_hintwiring.moc"
