/*
 * Runs the main window once with an example project and checks what Qt's accessibility interfaces
 * report for it. The setup brings the window into one rich state: project loaded, a browser page
 * chosen, an error in the message grid, and the completion list opened by real key presses. The
 * data-driven checks then only read that shared window, so they depend on the setup having got
 * through to its last step. One check walks the accessible tree of a widget and compares names;
 * the other asks for controls that have no name at all. The window is torn down explicitly before
 * the objects it was built with.
 */
#include "app/ui/mainform.h"
#include "app/workbench.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/messagegrid.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/parserengine.h"
#include "insight/ui/classbrowser.h"
#include "insight/ui/codeinsight.h"
#include "insight/ui/completionpopup.h"
#include "insight/ui/globalspage.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "support/testsupport.h"
#include "support/ui/accessibilityaudit.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QAccessible>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Quilor;

namespace {

// Every name a screen reader meets in the widget and the items and parts inside it.
QStringList accessibleNames(QAccessibleInterface *face, int depth = 0)
{
    QStringList names;
    // A missing interface gives an empty list, so the caller fails on the first expected name. The
    // depth limit keeps a deep or circular tree from recursing without end: the widget itself is
    // depth 0, so nine levels are read.
    if (!face || depth > 8)
        return names;
    // The name goes in even when it is empty; that can't satisfy an expected text and passes the
    // markup check.
    names << face->text(QAccessible::Name);
    for (int i = 0; i < face->childCount(); ++i)
        names << accessibleNames(face->child(i), depth + 1);
    return names;
}

} // namespace

// The texts the main window's lists, trees and panes give a screen reader, with blink open, the
// Globals page shown, a message in the grid and the completion list open.
class TestAccessibleTexts : public QObject
{
    Q_OBJECT

private slots:
    // If a check in here fails, Qt Test runs none of the test functions, so they need not test the
    // setup again.
    void initTestCase();
    void cleanupTestCase();
    void namesAreReadable_data();
    void namesAreReadable();
    void everyControlIsNamed_data();
    void everyControlIsNamed();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Test::ScriptedAsker> m_asker;
    // Workbench gets this as a raw pointer, so the engine has to outlive m_wb. The declaration
    // order gives that too, as members are destroyed in reverse.
    std::unique_ptr<ParserEngine> m_engine;
    std::unique_ptr<Workbench> m_wb;
};

void TestAccessibleTexts::initTestCase()
{
    // The folder and the settings file must be in place before the Workbench is constructed
    // further down.
    QDir().mkpath(SettingsFolder());
    // No header scan offer: the test reads the window, not the question.
    Test::writeBytes(SettingsFilePath(),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Configuration><ScanAvrLibc>FALSE</ScanAvrLibc></Configuration>\n");
    m_dir = std::make_unique<QTemporaryDir>();
    // The project is opened from a copy, so the example in the source tree stays as it is.
    const QString folder = m_dir->filePath(QStringLiteral("blink"));
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);

    m_asker = std::make_unique<Test::ScriptedAsker>();
    m_engine = std::make_unique<ParserEngine>();
    m_wb = std::make_unique<Workbench>(QStringList{}, m_engine.get());
    TMainForm &form = m_wb->Window();
    form.resize(1000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(Test::Probe(*m_wb).Commands().LoadProjectFile(folder + QStringLiteral("/blink.qlr")));

    auto *leftPages = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QVERIFY(leftPages);
    leftPages->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("GlobalsSheet")));
    // The browser fills its tree once control returns to the event loop; a reader meets the
    // header first.
    QTRY_VERIFY(QAccessible::queryAccessibleInterface(&Test::Probe(*m_wb).Globals().ProjectClb())
                    ->childCount() > 1);

    // Each field set here comes back as a cell text in the message grid row: Error as E, 12,
    // main.c and the message. Change them together.
    BuildMessage message;
    message.Kind = MessageKind::Error;
    message.Line = 12;
    message.File = QStringLiteral("main.c");
    message.Message = QStringLiteral("expected ';' before '}' token");
    Test::Probe(*m_wb).Panel().Grid().AddMessage(message);

    TEditor *editor = Test::Probe(*m_wb).Editors().FindEditor(folder + QStringLiteral("/main.c"));
    QVERIFY(editor);
    Test::Probe(*m_wb).Editors().SetActive(editor);
    QWidget *text = editor->Edit->TextArea();
    editor->Edit->SetCaretXY({1, 20});
    // Activation and focus arrive through the event loop, hence the wait before any key is sent.
    form.activateWindow();
    editor->Edit->TakeFocus();
    QTRY_VERIFY(text->hasFocus());
    // The prefix uart_p fits both uart_putc and uart_puts, the two entries the completion row
    // expects.
    QTest::keyClicks(text, QStringLiteral("uart_p"));
    QTest::keyClick(text, Qt::Key_Space, Qt::ControlModifier);
    // Checked without waiting: the list has to be up by the time the Ctrl+Space event has been
    // handled. It stays open for the tests that follow.
    QVERIFY(Test::Probe(*m_wb).HintsAndCompletion().Popup().isVisible());
}

void TestAccessibleTexts::cleanupTestCase()
{
    // Done here, while the engine, the asker and the temporary folder still exist.
    m_wb.reset();
}

// The first column is an object name looked up below the main window, the second the names that
// must all occur, in whatever order. Further names are allowed, so a new control does not break a
// row.
void TestAccessibleTexts::namesAreReadable_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QStringList>("expected");

    // Closed folders keep their files out of the rows a reader meets.
    QTest::newRow("project tree rows without markup")
        << "ProjectTreeView"
        << QStringList{"Project", "blink", "Files", "main.c", "drivers", "Include", "Settings"};
    QTest::newRow("symbol browser items with arguments and type")
        << "ProjectClb"
        << QStringList{"Project symbols", "void led_toggle (void)", "int main (void)",
                       "void uart_puts (const char *text)"};
    QTest::newRow("completion entries") << "Compl"
                                        << QStringList{"Completions", "void uart_putc (char c)",
                                                       "void uart_puts (const char *text)"};
    QTest::newRow("message grid cells")
        << "CompGrid"
        << QStringList{"Messages", "E", "12", "main.c", "expected ';' before '}' token"};
    QTest::newRow("terminal") << "TerminalText" << QStringList{"Terminal"};
    QTest::newRow("serial monitor")
        << "SerialMonitorPage"
        << QStringList{"Serial monitor", "Text to send", "Port:", "Baud rate:", "Line ending:"};
    // Captions padded for the tab's look are read without the spaces.
    QTest::newRow("side pages") << "PageControl1" << QStringList{"Project", "Globals"};
    QTest::newRow("bottom pages") << "BottomPanel" << QStringList{"Compile", "Log", "Close"};
}

void TestAccessibleTexts::namesAreReadable()
{
    QFETCH(QString, objectName);
    QFETCH(QStringList, expected);
    QWidget *widget = m_wb->Window().findChild<QWidget *>(objectName);
    QVERIFY2(widget, qPrintable(objectName));
    const QStringList names = accessibleNames(QAccessible::queryAccessibleInterface(widget));
    // On failure the message shows the whole list read, joined with bars, and then the name it
    // lacks.
    for (const QString &name : expected)
        QVERIFY2(names.contains(name), qPrintable(names.join(u'|') + u"\nlacks " + name));
    // Applies to each name read, not just the expected ones: a caption still carrying its
    // mnemonic, such as &Close, fails even if no row mentions it.
    for (const QString &name : names)
        QVERIFY2(!name.contains(u'<') && !name.contains(u'&'), qPrintable(name));
}

void TestAccessibleTexts::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::newRow("the window as it stands") << "";
    // Pages the bottom panel shows only once they are used.
    QTest::newRow("terminal page") << "Terminal";
    QTest::newRow("serial monitor page") << "SerialMonitorPage";
}

// Buttons, fields and views.
void TestAccessibleTexts::everyControlIsNamed()
{
    QFETCH(QString, objectName);
    // An empty object name selects the window itself, as findChild looks only at descendants.
    QWidget *widget =
        objectName.isEmpty() ? &m_wb->Window() : m_wb->Window().findChild<QWidget *>(objectName);
    QVERIFY2(widget, qPrintable(objectName));
    // The offenders are collected into a list, so one failure names them all.
    const QStringList unnamed = Test::UnnamedControls(*widget);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
}

QTEST_MAIN(TestAccessibleTexts)
#include "tst_accessibletexts.moc"
