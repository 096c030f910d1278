#include "app/workbench.h"
#include "builder/outputgrammar.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/messagegrid.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "insight/headerscan.h"
#include "insight/parserengine.h"
#include "insight/ui/classbrowser.h"
#include "insight/ui/globalspage.h"
#include "project/project.h"
#include "project/ui/projectcommands.h"
#include "shell/apppaths.h"
#include "shell/filenames.h"
#include "shell/settings.h"
#include "shell/ui/colors.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"
#include "support/ui/workbenchprobe.h"

#include <QDir>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

using namespace Quilor;
using namespace Qt::StringLiterals;
using Quilor::Test::ScriptedAsker;

namespace {

// The top-level symbol names of a browser, in tree order.
QStringList topNames(const TClassBrowser &browser)
{
    QStringList names;
    for (int n : browser.Tree().Roots) {
        if (const auto &symbol = browser.Tree().Nodes[size_t(n)].Symbol)
            names << symbol->Name;
    }
    return names;
}

int cachedCount(const ParserEngine &engine)
{
    return int(std::count_if(engine.Statements().cbegin(), engine.Statements().cend(),
                             [](const TStatement &s) { return s.FromCache; }));
}

} // namespace

// The parser behind the project, the editors and the Globals page of the real main window.
class TestInsightWiring : public QObject
{
    Q_OBJECT

    QString m_folder;

private slots:
    void init()
    {
        m_folder = QDir::currentPath();
        QDir().mkpath(SettingsFolder());
        QFile::remove(SettingsFilePath());
    }
    void cleanup() { QDir::setCurrent(m_folder); }
    void blinkOnTheGlobalsPage();
    void projectFilesNotParsedAreWarningRows();
};

void TestInsightWiring::blinkOnTheGlobalsPage()
{
    // A small header cache: the statements of two library headers.
    const QString cacheFile = QDir(CacheFolder()).filePath(HeaderCacheFileName());
    QDir().mkpath(CacheFolder());
    int cached = 0;
    {
        TCppTokenizer tokenizer;
        TCppParser parser;
        parser.Tokenizer = &tokenizer;
        parser.QueueFile(u"/usr/lib/avr/include/string.h"_s, false);
        parser.QueueFile(u"/usr/lib/avr/include/stdlib.h"_s, false);
        parser.ParseQueue();
        QVERIFY(parser.SaveCacheFile(cacheFile));
        cached = int(parser.Statements().size());
        QVERIFY(cached > 50);
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"blink"_s);
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);

    ScriptedAsker asker;
    ParserEngine engine;
    Workbench wb({}, &engine);
    TMainForm &form = wb.Window();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(asker.questions.isEmpty()); // the cache is there: no offer

    QVERIFY(Test::Probe(wb).Commands().LoadProjectFile(folder + u"/blink.qlr"_s));
    QCOMPARE(cachedCount(engine), cached);
    auto *leftPages = form.findChild<QTabWidget *>(u"PageControl1"_s);
    QWidget *globalsSheet = form.findChild<QWidget *>(u"GlobalsSheet"_s);
    QVERIFY(leftPages->isTabVisible(leftPages->indexOf(globalsSheet)));
    leftPages->setCurrentWidget(globalsSheet);
    GlobalsPage &globals = Test::Probe(wb).Globals();
    QVERIFY(globals.isVisible());

    // The project's functions with their arguments, none of the library's.
    TClassBrowser &project = globals.ProjectClb();
    TClassBrowser &file = globals.FileClb();
    QCOMPARE(topNames(project), QStringList({u"led_init"_s, u"led_toggle"_s, u"main"_s,
                                             u"uart_init"_s, u"uart_putc"_s, u"uart_puts"_s}));
    QVERIFY(project.isVisible());
    QCOMPARE(globals.findChild<QLabel *>(u"ProjectLabel"_s)->text(), u"Project"_s);

    // The file browser follows the active tab.
    EditorTabs &editors = Test::Probe(wb).Editors();
    auto *fileLabel = globals.findChild<QLabel *>(u"FileLabel"_s);
    QCOMPARE(fileLabel->text(), FileNamePart(editors.ActiveEditor()->FullPath));
    QVERIFY(editors.ShowFile(folder + u"/main.c"_s));
    QCOMPARE(fileLabel->text(), u"main.c"_s);
    QCOMPARE(topNames(file), QStringList({u"led_init"_s, u"led_toggle"_s, u"main"_s}));

    // A click on a driver function opens its file at its line, marked.
    const BrowserTree &tree = project.Tree();
    int putc = -1;
    for (int n : tree.Roots)
        if (tree.Nodes[size_t(n)].Symbol->Name == u"uart_putc")
            putc = n;
    project.scrollTo(project.IndexOfNode(putc));
    QTest::mouseClick(project.viewport(), Qt::LeftButton, {},
                      project.visualRect(project.IndexOfNode(putc)).center());
    TEditor *uart = editors.ActiveEditor();
    QCOMPARE(uart->FullPath, folder + u"/drivers/uart.c"_s);
    QCOMPARE(uart->MarkedLine, 15);
    QCOMPARE(uart->MarkColor, ColorFromValue(Test::Probe(wb).Config().JumpToLineColor));
    QCOMPARE(fileLabel->text(), u"uart.c"_s);

    // A function added and saved shows in both browsers; the others stay.
    uart->Edit->SetText(uart->Edit->Text() + u"\nvoid uart_flush(void)\n{\n}\n"_s);
    editors.SaveFileExecute();
    for (TClassBrowser *browser : {&project, &file}) {
        const QStringList names = topNames(*browser);
        QVERIFY2(names.contains(u"uart_flush"_s) && names.contains(u"uart_putc"_s),
                 qPrintable(names.join(u' ')));
    }

    // So does one written by another program, once the file is read again.
    {
        QFile source(uart->FullPath);
        QVERIFY(source.open(QIODevice::Append));
        source.write("\nvoid uart_drain(void)\n{\n}\n");
    }
    editors.ReloadEditor(uart);
    QVERIFY(topNames(project).contains(u"uart_drain"_s));
    QVERIFY(topNames(file).contains(u"uart_drain"_s));

    // Opening the project again leaves one copy of the cache.
    QVERIFY(Test::Probe(wb).Commands().LoadProjectFile(folder + u"/blink.qlr"_s));
    QCOMPARE(cachedCount(engine), cached);

    // Closing it drops every statement and empties both browsers.
    asker.answers = {QVariantList{}};
    Test::Probe(wb).Commands().CloseProjectExecute();
    QVERIFY(engine.Statements().isEmpty());
    QVERIFY(project.Tree().Nodes.empty() && file.Tree().Nodes.empty());

    // A new project starts from the cache too; without files only the file browser is there.
    Test::Probe(wb).Commands().NewProjectExecute();
    QCOMPARE(cachedCount(engine), cached);
    leftPages->setCurrentWidget(globalsSheet);
    QVERIFY(globals.isVisible());
    QVERIFY(!project.isVisible() && file.isVisible());
}

// A project entry too large for the parser, or a FIFO, is a warning row once the project is
// open; the other files are parsed.
void TestInsightWiring::projectFilesNotParsedAreWarningRows()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"blink"_s);
    Test::copyTree(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink"), folder);
    const QString project = folder + u"/blink.qlr"_s;
    QByteArray text = Test::readBytes(project);
    text.replace("<File path=\"main.c\" open=\"1\"/>",
                 "<File path=\"main.c\" open=\"1\"/><File path=\"big.c\" open=\"0\"/>"
                 "<File path=\"pipe.h\" open=\"0\"/>");
    Test::writeBytes(project, text);
    QFile big(folder + u"/big.c"_s);
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kMaxSourceFileBytes + 1));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + u"/pipe.h"_s).constData(), 0600), 0);

    ScriptedAsker asker;
    ParserEngine engine;
    Workbench wb({}, &engine);
    QVERIFY(Test::Probe(wb).Commands().LoadProjectFile(project));
    QCoreApplication::processEvents();
    QStringList rows;
    const MessageGrid &grid = Test::Probe(wb).Panel().Grid();
    for (int row = 1; row < grid.RowCount() - 1; ++row) {
        const BuildMessage m = grid.Message(row);
        rows << m.KindText() + u'|' + m.LineText() + u'|' + m.File + u'|' + m.Message;
    }
    QCOMPARE(rows, QStringList({u"W|n/a|big.c|Not parsed: larger than 256 MB"_s,
                                u"W|n/a|pipe.h|Not parsed: not a regular file"_s}));
    QVERIFY(std::any_of(engine.Statements().cbegin(), engine.Statements().cend(),
                        [](const TStatement &s) { return s.Name == u"led_toggle"; }));
}

QTEST_MAIN(TestInsightWiring)
#include "tst_insightwiring.moc"
