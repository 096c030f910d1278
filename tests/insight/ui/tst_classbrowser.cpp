/*
 * Runs TClassBrowser on a real ParserEngine and three small files in a temporary folder, then
 * clicks, refreshes and grabs pixels to see what the user would get. The fixture parses everything
 * in its constructor, so a browser has symbols as soon as SetParser hands it the engine. Tests
 * look nodes up by symbol name each time, since a rebuilt tree may number them differently. Those
 * that click or read pixels first wait for the window to be exposed, because item positions and
 * painting depend on it.
 */
#include "insight/parserengine.h"
#include "insight/ui/classbrowser.h"
#include "support/testsupport.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using namespace Qt::StringLiterals;

namespace {

// A driver whose header is parsed before its source, so its functions are prototypes that know
// their definitions, and a main file with a structure.
struct Fixture
{
    // The folder must stay the first member: the three paths below are initialised from it, and it
    // is removed only after the engine is gone.
    QTemporaryDir dir;
    QString header = dir.filePath(u"uart.h"_s);
    QString source = dir.filePath(u"uart.c"_s);
    QString main = dir.filePath(u"main.c"_s);
    ParserEngine engine;

    Fixture()
    {
        // Line breaks in these texts matter, because the tests expect fixed lines: the prototype
        // on 1 of uart.h, its definition on 3 of uart.c, x on 2 and main on 5 of main.c.
        Test::writeBytes(header, "void uart_putc(char c);\n");
        Test::writeBytes(source, "#include \"uart.h\"\n\nvoid uart_putc(char c)\n{\n}\n");
        Test::writeBytes(main, "struct point {\n  int x;\n};\n\nint main(void)\n{\n}\n");
        for (const QString &file : {header, source, main})
            engine.QueueFile(file, true);
        engine.ParseQueue();
    }
};

// Gives the first match in tree order as an index into Nodes, or -1. Nodes may have no symbol,
// hence the null check before the name is read.
int nodeNamed(const TClassBrowser &browser, const QString &name)
{
    const BrowserTree &tree = browser.Tree();
    for (int n : tree.TreeOrder()) {
        if (tree.Nodes[size_t(n)].Symbol && tree.Nodes[size_t(n)].Symbol->Name == name)
            return n;
    }
    return -1;
}

QPoint centreOf(TClassBrowser &browser, int node)
{
    // visualRect answers in viewport coordinates, which is why the clicks are sent to the viewport
    // and not to the browser itself.
    return browser.visualRect(browser.IndexOfNode(node)).center();
}

} // namespace

class TestClassBrowser : public QObject
{
    Q_OBJECT

private slots:
    void clickingJumps_data();
    void clickingJumps();
    void theClickedSymbolStaysSelected();
    void followsTheParser();
    void currentFile();
    void ownPainting();
};

void TestClassBrowser::clickingJumps_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");

    QTest::newRow("prototype: its definition") << u"uart_putc"_s << false << u"uart.c"_s << 3;
    QTest::newRow("prototype with Shift: itself") << u"uart_putc"_s << true << u"uart.h"_s << 1;
    QTest::newRow("definition") << u"main"_s << false << u"main.c"_s << 5;
    QTest::newRow("member") << u"x"_s << false << u"main.c"_s << 2;
}

void TestClassBrowser::clickingJumps()
{
    QFETCH(QString, symbol);
    QFETCH(bool, shift);
    QFETCH(QString, file);
    QFETCH(int, line);
    Fixture f;
    TClassBrowser browser;
    browser.SetShowFilter(TShowFilter::sfProject);
    browser.SetParser(&f.engine);
    // x is a child of point; while its parent is collapsed it has no visible rectangle to click.
    browser.expandAll();
    browser.resize(400, 300);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QSignalSpy select(&browser, &TClassBrowser::select);
    const int node = nodeNamed(browser, symbol);
    QVERIFY(node >= 0);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, centreOf(browser, node));
    QCOMPARE(select.size(), 1);
    QCOMPARE(select[0][0].toString(), f.dir.filePath(file));
    QCOMPARE(select[0][1].toInt(), line);
    // Other buttons only select.
    QTest::mouseClick(browser.viewport(), Qt::RightButton, {}, centreOf(browser, node));
    QCOMPARE(select.size(), 1);
    QCOMPARE(browser.SelectedNode(), node);
}

void TestClassBrowser::theClickedSymbolStaysSelected()
{
    Fixture f;
    TClassBrowser browser;
    browser.SetShowFilter(TShowFilter::sfProject);
    browser.SetParser(&f.engine);
    browser.resize(400, 300);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {},
                      centreOf(browser, nodeNamed(browser, u"main"_s)));
    const QString key = browser.RememberedKey();
    // The remembered key starts with file name and line, not with a node number, so it can still
    // be resolved after a rebuild.
    QVERIFY(key.startsWith(u"main.c:5:"_s));
    // Another file's refresh rebuilds the tree; the same symbol is selected again.
    f.engine.RefreshFile(f.source, true, false, true);
    browser.RebuildTree();
    QCOMPARE(browser.SelectedNode(), nodeNamed(browser, u"main"_s));
    // A press and release beside every item forgets it.
    const QPoint below(5, browser.viewport()->height() - 5);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, below);
    QVERIFY(browser.RememberedKey().isEmpty());
    QCOMPARE(browser.SelectedNode(), -1);
    // A further rebuild shows that the key is really gone and does not bring the old selection
    // back.
    browser.RebuildTree();
    QCOMPARE(browser.SelectedNode(), -1);
}

void TestClassBrowser::followsTheParser()
{
    Fixture f;
    // Both browsers are declared after the fixture, so they are destroyed before the engine they
    // point to.
    TClassBrowser shown;
    TClassBrowser hidden;
    for (TClassBrowser *browser : {&shown, &hidden}) {
        browser->SetShowFilter(TShowFilter::sfProject);
        browser->SetParser(&f.engine);
    }
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    Test::writeBytes(
        f.source,
        "#include \"uart.h\"\nvoid uart_putc(char c)\n{\n}\nint uart_ready(void)\n{\n}\n");
    f.engine.RefreshFile(f.source, true, false, true);
    // The tree may follow the parser with a delay, so this keeps the event loop running until the
    // node appears. By then the hidden browser has had the same chance to update, which gives the
    // check after it its meaning.
    QTRY_VERIFY(nodeNamed(shown, u"uart_ready"_s) >= 0);
    // A hidden browser builds its tree once it is shown.
    QCOMPARE(nodeNamed(hidden, u"uart_ready"_s), -1);
    hidden.show();
    QTRY_VERIFY(nodeNamed(hidden, u"uart_ready"_s) >= 0);
    // Without a parser a browser keeps nothing to show.
    shown.ClearTree();
    QVERIFY(shown.Tree().Nodes.empty());
}

void TestClassBrowser::currentFile()
{
    Fixture f;
    TClassBrowser project;
    project.SetShowFilter(TShowFilter::sfProject);
    project.SetCurrentFile(f.main);
    QVERIFY(project.CurrentFile().isEmpty()); // only the current-file browser takes one

    TClassBrowser current;
    current.SetShowFilter(TShowFilter::sfCurrent);
    current.SetParser(&f.engine);
    // Given the header, the browser works out the source of the pair, so the function declared in
    // both files is listed and main is not. The tree is there at once, although this browser is
    // not shown.
    current.SetCurrentFile(f.header);
    QCOMPARE(current.CurrentHeader(), f.header);
    QCOMPARE(current.CurrentSource(), f.source);
    QVERIFY(nodeNamed(current, u"uart_putc"_s) >= 0);
    QCOMPARE(nodeNamed(current, u"main"_s), -1);
    current.SetCurrentFile(f.main);
    // The fixture writes no header for main.c; the path reported is a derived name, not proof that
    // such a file exists.
    QCOMPARE(current.CurrentHeader(), f.dir.filePath(u"main.hh"_s));
    QVERIFY(nodeNamed(current, u"main"_s) >= 0);
    QCOMPARE(nodeNamed(current, u"uart_putc"_s), -1);
}

void TestClassBrowser::ownPainting()
{
    Fixture f;
    TClassBrowser browser;
    browser.SetShowFilter(TShowFilter::sfProject);
    browser.SetParser(&f.engine);
    browser.resize(400, 200);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // Pixels of text in a colour, allowing for the smoothing of glyph edges.
    auto count = [&browser](bool (*inColour)(const QColor &)) {
        // Each call grabs the viewport anew, so counts taken before and after a change of settings
        // can be compared.
        const QImage image = browser.viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += inColour(image.pixelColor(x, y));
        return n;
    };
    auto maroon = [](const QColor &c) {
        // Full maroon (128, 0, 0) passes. An edge pixel mixed half with white, about (191, 127,
        // 127), does not, so mainly the cores of the strokes are counted.
        return c.red() > 0x70 && c.green() + c.blue() < 0x30;
    };
    auto grey = [](const QColor &c) {
        return c.red() == c.green() && c.green() == c.blue() && c.red() > 0x70 && c.red() < 0x90;
    };
    // The arguments in maroon, the type in grey; the plain captions have neither.
    QVERIFY(count(maroon) > 10);
    QVERIFY(count(grey) > 10);
    browser.SetUseColors(false);
    // Maroon is the colour checked for absence; smoothed black text on white can contain middle
    // greys of its own.
    QCOMPARE(count(maroon), 0);
    QCOMPARE(browser.Tree().Nodes[size_t(nodeNamed(browser, u"main"_s))].Caption, u"main"_s);
}

QTEST_MAIN(TestClassBrowser)
#include "tst_classbrowser.moc"
