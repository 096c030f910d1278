/*
 * Checks the message grid on a real table: its rows, column widths, colours, pointer shape, wheel
 * steps and clicks. A Grid fixture shows the table on a page and records each jump the grid asks
 * for; the tests fill it with messages, send mouse or wheel events to the viewport, and compare
 * the result. Grid rows count the header as row 0 and end with an empty row, while the table's own
 * rows start at the first message, so positions are taken at row - 1.
 */
#include "builder/buildoutcome.h"
#include "builder/ui/messagegrid.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace Quilor;

namespace {

// What a jump request carried, with the kind as the text the message gives for it.
struct Jump
{
    QString file;
    int line = 0;
    QString kind;
};

// An error, a warning in a subfolder and a warning without a line. The tests rely on this order:
// the messages are rows 1 to 3 and row 4 is the empty one.
const QList<BuildMessage> kThree{
    {MessageKind::Error, 12, "main.c", "'x' undeclared (first use in this function)"},
    {MessageKind::Warning, 40, "drivers/uart.c", "implicit declaration of function 'f'"},
    {MessageKind::Warning, std::nullopt, "link", "cannot find entry symbol _start"},
};

struct Grid
{
    // The page has to be visible before a test starts, since focus, pointer and scrolling depend
    // on a laid-out window. A small height leaves the rows no room and makes them scroll.
    explicit Grid(int height = 200)
    {
        page.resize(700, height);
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        table = new QTableView(&page);
        layout->addWidget(table);
        other = new QLineEdit(&page);
        layout->addWidget(other);
        grid = new MessageGrid(table);
        QObject::connect(grid, &MessageGrid::jumpRequested, grid, [this](const BuildMessage &m) {
            // Taking the line without a check relies on the grid not asking for a jump when a
            // message has none.
            jumps.append({m.File, *m.Line, m.KindText()});
        });
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("grid not shown");
    }

    // The centre of a grid row (1 is the first message) in the viewport.
    QPoint rowCentre(int row) const
    {
        return QPoint(table->columnViewportPosition(2) + 5,
                      table->rowViewportPosition(row - 1) + table->rowHeight(row - 1) / 2);
    }

    // The column width a text should need: its advance in the table's font plus 8 pixels. Header
    // titles and the file column are measured in bold, the other cells in the normal weight.
    int textWidth(const QString &text, bool bold) const
    {
        QFont font = table->font();
        font.setBold(bold);
        return QFontMetrics(font).horizontalAdvance(text) + 8;
    }

    QWidget page;
    QTableView *table;
    QLineEdit *other; // something else to hold the focus
    MessageGrid *grid;
    QList<Jump> jumps;
};

} // namespace

class TestMessageGrid : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndFitColumns();
    void fitColumnsOfManyRows_data();
    void fitColumnsOfManyRows();
    void drawing();
    void pointer_data();
    void pointer();
    void wheel();
    void click_data();
    void click();
};

void TestMessageGrid::rowsAndFitColumns()
{
    Grid g;
    // Without messages there are still the header and the empty row.
    QCOMPARE(g.grid->RowCount(), 2);
    QCOMPARE(g.table->columnWidth(0), 19);
    QCOMPARE(g.table->horizontalHeader()->height(), 16);
    QCOMPARE(g.table->rowHeight(0), 16);
    // An empty grid fits its header texts.
    QCOMPARE(g.table->columnWidth(1), g.textWidth("Line", true));
    QCOMPARE(g.table->columnWidth(3), g.textWidth("Message  ", true));

    g.grid->AddMessage(kThree[0]);
    g.grid->AddMessage(kThree[1]);
    g.grid->AddMessage(kThree[2]);
    QCOMPARE(g.grid->RowCount(), 5);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(g.grid->Message(row), kThree[row - 1]);
    // The row after the last message reads as a default message.
    QCOMPARE(g.grid->Message(4), BuildMessage{});

    g.grid->FitColumns();
    QCOMPARE(g.table->columnWidth(0), 19);
    // The title is wider than "12" or "40", so it decides the width here.
    QCOMPARE(g.table->columnWidth(1), g.textWidth("Line", true));
    QCOMPARE(g.table->columnWidth(2), g.textWidth("drivers/uart.c", true));
    QCOMPARE(g.table->columnWidth(3), g.textWidth(kThree[0].Message, false));

    // A new, shorter list narrows the columns again.
    g.grid->SetMessages({{MessageKind::Error, 123456, "a.c", "x"}});
    // SetMessages fits the columns by itself: the widths below are right without a call to
    // FitColumns.
    QCOMPARE(g.grid->RowCount(), 3);
    // Whether the title in bold or six digits in normal weight is wider depends on the font, so
    // the test takes the larger.
    QCOMPARE(g.table->columnWidth(1),
             qMax(g.textWidth("Line", true), g.textWidth("123456", false)));
    QCOMPARE(g.table->columnWidth(2), g.textWidth("File", true));
    QCOMPARE(g.table->columnWidth(3), g.textWidth("Message  ", true));
}

void TestMessageGrid::fitColumnsOfManyRows_data()
{
    // In a fixed pitch font the longest text is also the widest; in a proportional one it need not
    // be.
    QTest::addColumn<QFont>("font");
    QTest::newRow("proportional") << QApplication::font();
    QTest::newRow("fixed pitch") << QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

void TestMessageGrid::fitColumnsOfManyRows()
{
    // More rows than are worth measuring one by one; the widest text by pixels in a proportional
    // font is one of the shortest by characters.
    QFETCH(QFont, font);
    Grid g;
    // The font is set before the messages, so that the fit measures with it.
    g.table->setFont(font);
    QList<BuildMessage> many;
    for (int i = 1; i <= 1000; ++i) {
        const QString number = QString::number(i);
        many.append(
            {MessageKind::Warning, i, "iiiiiiiiiiii" + number + ".c", "iiiiiiiiiiiiiiii" + number});
    }
    // Fewer characters than any other row but wide letters, and in the middle of the list, so
    // neither counting characters nor looking at the first and last rows would find it.
    many.insert(500, {MessageKind::Error, std::nullopt, "WWWWWWW.c", "WWWWWWWW"});
    g.grid->SetMessages(many);

    const QStringList titles{" ", "Line", "File", "Message  "};
    // Column 0 has a fixed width and is left out; its blank title just keeps the indexes in step.
    for (int column = 1; column <= 3; ++column) {
        int widest = g.textWidth(titles[column], true);
        for (const BuildMessage &m : many) {
            const QString text = column == 1 ? m.LineText() : column == 2 ? m.File : m.Message;
            // The expected width comes from measuring every row, so a shortcut in the grid has to
            // give the same answer as the slow way.
            widest = qMax(widest, g.textWidth(text, column == 2));
        }
        QCOMPARE(g.table->columnWidth(column), widest);
    }
}

void TestMessageGrid::drawing()
{
    Grid g;
    g.grid->SetMessages(kThree);
    const QImage image = g.table->grab().toImage();
    // Row positions are relative to the viewport, which starts below the header, while the picture
    // covers the whole table.
    const int header = g.table->horizontalHeader()->height();
    // dx < 0: from the cell's right edge, where the text never reaches.
    const auto at = [&](int column, int row, int dx, int dy) {
        // A dx of -1 is the cell's last pixel, where the grid line runs, and -2 is the last pixel
        // of its background.
        const int x = g.table->columnViewportPosition(column) +
                      (dx < 0 ? g.table->columnWidth(column) + dx : dx);
        const int y = row == 0 ? dy : header + g.table->rowViewportPosition(row - 1) + dy;
        return image.pixelColor(x, y);
    };
    // Odd rows white, even rows pale yellow, the header grey apart from its first cell.
    QCOMPARE(at(3, 1, -2, 8), QColor(Qt::white));
    QCOMPARE(at(2, 2, -2, 8), QColor(255, 255, 215));
    QCOMPARE(at(1, 3, -2, 8), QColor(Qt::white));
    QCOMPARE(at(3, 0, -3, 8), QColor(128, 128, 128));
    QCOMPARE(at(0, 0, 5, 8), g.page.palette().color(QPalette::Window));
    // Grid lines on the right and bottom edge of every data cell, in one colour.
    const QColor line = at(2, 1, -1, 8);
    // Checked against both backgrounds first; otherwise a missing line would pass as a line in the
    // background's colour.
    QVERIFY(line != QColor(Qt::white) && line != QColor(255, 255, 215));
    QCOMPARE(at(1, 2, -1, 8), line);
    // Rows are 16 pixels high, so 15 is the bottom pixel.
    QCOMPARE(at(3, 1, 20, 15), line);
    // The empty row has its lines as well.
    QCOMPARE(at(2, 4, 20, 15), line);
    // The kind pictures: something drawn in the first cell of each message row, nothing in the
    // empty row.
    const auto drawn = [&](int row) {
        // Stays inside the cell, clear of the grid lines at x = 18 and y = 15, and takes the pixel
        // at (17, 8) as the background. One differing pixel is enough to count as a picture.
        for (int x = 1; x < 17; ++x) {
            for (int y = 0; y < 15; ++y) {
                if (at(0, row, x, y) != at(0, row, 17, 8))
                    return true;
            }
        }
        return false;
    };
    QVERIFY(drawn(1));
    QVERIFY(drawn(3));
    QVERIFY(!drawn(4));
}

void TestMessageGrid::pointer_data()
{
    QTest::addColumn<int>("row"); // -1: below the rows
    QTest::addColumn<Qt::CursorShape>("shape");
    QTest::addColumn<bool>("focus");
    QTest::newRow("error") << 1 << Qt::PointingHandCursor << true;
    // Shows the hand although it has no line, and a click on it does not jump: the pointer follows
    // the kind, not the target.
    QTest::newRow("link warning") << 3 << Qt::PointingHandCursor << true;
    QTest::newRow("empty last row") << 4 << Qt::ArrowCursor << true;
    QTest::newRow("below the rows") << -1 << Qt::ArrowCursor << false;
}

void TestMessageGrid::pointer()
{
    QFETCH(int, row);
    QFETCH(Qt::CursorShape, shape);
    QFETCH(bool, focus);
    Grid g;
    g.grid->SetMessages(kThree);
    // The focus starts elsewhere, so that finding it on the table afterwards proves the move
    // brought it there.
    g.other->setFocus();
    g.page.activateWindow();
    QTRY_VERIFY(g.other->hasFocus());
    // Three messages and the empty row take 4 * 16 = 64 pixels, so y = 100 is below them.
    const QPoint where = row > 0 ? g.rowCentre(row) : QPoint(30, 100);
    QTest::mouseMove(g.table->viewport(), where);
    QCOMPARE(g.table->viewport()->cursor().shape(), shape);
    QCOMPARE(g.table->hasFocus(), focus);
}

void TestMessageGrid::wheel()
{
    Grid g(16 * 6);
    QList<BuildMessage> many;
    // Odd rows are errors and even rows have no kind, so each single step changes what is under
    // the pointer.
    for (int i = 1; i <= 20; ++i)
        many.append({i % 2 ? MessageKind::Error : MessageKind::None, i, "main.c", "m"});
    g.grid->SetMessages(many);
    QScrollBar *bar = g.table->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 10); // the view lays its rows out later
    QCOMPARE(bar->value(), 0);
    const auto turn = [&](int delta) {
        // The scroll bar counts rows, so value() + 1 is the grid row at the top of the view. The
        // event is sent to the centre of that row, and the row that scrolls into its place ends up
        // under the pointer.
        const QPoint where = g.rowCentre(bar->value() + 1);
        QWheelEvent event(where, g.table->viewport()->mapToGlobal(where), {}, {0, delta},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.table->viewport(), &event);
    };
    // A wheel notch is 120 units and moves one row; the next turn, three notches, goes from 1 to
    // 4.
    turn(-120);
    QCOMPARE(bar->value(), 1);
    turn(-360);
    QCOMPARE(bar->value(), 4);
    // The pointer rule follows the row that came under the pointer: an error, then a row
    // without a kind.
    QCOMPARE(g.table->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // At value 4 the top row is message 5, an error; one more step brings up message 6, which has
    // no kind.
    turn(-120);
    QCOMPARE(g.table->viewport()->cursor().shape(), Qt::ArrowCursor);
    // No further than the last rows filling the view, no higher than the first row.
    turn(-120 * 100);
    QCOMPARE(bar->value(), bar->maximum());
    // The bottom edge of the last row meets the bottom of the viewport, with no gap and no row cut
    // off.
    QCOMPARE(g.table->rowViewportPosition(g.table->model()->rowCount() - 1) + 16,
             g.table->viewport()->height());
    turn(120 * 100);
    QCOMPARE(bar->value(), 0);
    // Half steps add up.
    turn(-60);
    // Half a notch moves nothing yet but is kept, and the second half completes the step.
    QCOMPARE(bar->value(), 0);
    turn(-60);
    QCOMPARE(bar->value(), 1);
}

void TestMessageGrid::click_data()
{
    QTest::addColumn<int>("row"); // 0: the header
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("file"); // empty: no jump
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("kind");
    QTest::newRow("error") << 1 << Qt::LeftButton << "main.c" << 12 << "E";
    QTest::newRow("warning") << 2 << Qt::LeftButton << "drivers/uart.c" << 40 << "W";
    // Without a line there is nowhere to jump to.
    QTest::newRow("link warning") << 3 << Qt::LeftButton << "" << 0 << "";
    QTest::newRow("empty last row") << 4 << Qt::LeftButton << "" << 0 << "";
    QTest::newRow("right button") << 1 << Qt::RightButton << "" << 0 << "";
    QTest::newRow("header") << 0 << Qt::LeftButton << "" << 0 << "";
}

void TestMessageGrid::click()
{
    QFETCH(int, row);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, kind);
    Grid g;
    g.grid->SetMessages(kThree);
    // Connected before the click, since a spy does not see signals sent earlier.
    QSignalSpy pressed(g.grid, &MessageGrid::gridPressed);
    if (row == 0)
        QTest::mouseClick(g.table->horizontalHeader(), button, {}, QPoint(60, 8));
    else
        QTest::mouseClick(g.table->viewport(), button, {}, g.rowCentre(row));
    // Every press closes a finished progress window, jump or not.
    QCOMPARE(pressed.count(), 1);
    // An empty file name in the data stands for "no jump"; otherwise one click must give exactly
    // one.
    QCOMPARE(g.jumps.size(), file.isEmpty() ? 0 : 1);
    if (!file.isEmpty()) {
        QCOMPARE(g.jumps[0].file, file);
        QCOMPARE(g.jumps[0].line, line);
        QCOMPARE(g.jumps[0].kind, kind);
    }
}

QTEST_MAIN(TestMessageGrid)

#include "tst_messagegrid.moc"
