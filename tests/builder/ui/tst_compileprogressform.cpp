/*
 * Drives the progress form directly, without a build, and checks its memory rows and the note
 * under them. Each test calls Start, shows the form and hands it a report, then reads the labels
 * and bars back. The first test takes one usage figure at a time through the limits for colour and
 * warning; the second reuses one form for a new build and for link overflows.
 */
#include "builder/ui/compileprogressform.h"
#include "builder/ui/memorybar.h"

#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace Quilor;

// Lets a MemoryUsage be a column of test data. The macro has to stand outside any namespace, hence
// the full name.
Q_DECLARE_METATYPE(Quilor::MemoryUsage)

// The memory rows under the flash size: what a row says, how its bar is filled and coloured, and
// that a new build starts without them.
class TestCompileProgressForm : public QObject
{
    Q_OBJECT

private slots:
    void memoryRow_data();
    void memoryRow();
    void notesAndNewBuild();
};

void TestCompileProgressForm::memoryRow_data()
{
    QTest::addColumn<MemoryUsage>("usage");
    QTest::addColumn<QString>("figure");
    // Expected fill from 0 to 1.
    QTest::addColumn<double>("fraction"); // -1: no bar
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("note"); // shown under the rows for the Data row's usage

    const QColor blue = MemoryLevelColor(MemoryLevel::Normal);
    const QColor amber = MemoryLevelColor(MemoryLevel::High);
    const QColor red = MemoryLevelColor(MemoryLevel::Over);
    // If two levels shared a colour, the comparisons below could not tell them apart.
    QVERIFY(blue != amber && amber != red && red != blue);
    const QString none;
    QTest::newRow("a quarter") << MemoryUsage{512, 2048} << "512 bytes (25.0 %)" << 0.25 << blue
                               << none;
    // The limits themselves still belong to the lower level: 85 of 100 stays blue and 86 turns
    // amber. In the same way 90 of 100 gives no note, while 1900 of 2048, or 92.8 %, does.
    QTest::newRow("85 % exactly") << MemoryUsage{85, 100} << "85 bytes (85.0 %)" << 0.85 << blue
                                  << none;
    QTest::newRow("above 85 %") << MemoryUsage{86, 100} << "86 bytes (86.0 %)" << 0.86 << amber
                                << none;
    QTest::newRow("90 % exactly") << MemoryUsage{90, 100} << "90 bytes (90.0 %)" << 0.9 << amber
                                  << none;
    QTest::newRow("above 90 %") << MemoryUsage{1900, 2048} << "1900 bytes (92.8 %)" << 1900 / 2048.0
                                << amber << "RAM is 92.8 % full: the stack may overwrite data";
    // Exactly full is still amber; red starts above the capacity.
    QTest::newRow("full") << MemoryUsage{2048, 2048} << "2048 bytes (100.0 %)" << 1.0 << amber
                          << "RAM is 100.0 % full: the stack may overwrite data";
    // The figure tells the true 122.1 %, but the bar stops at 1.0.
    QTest::newRow("over") << MemoryUsage{2500, 2048} << "2500 bytes (122.1 %)" << 1.0 << red
                          << "RAM is 122.1 % full: the stack may overwrite data";
    // With a capacity of 0 there is nothing to divide by: the figure has no percentage and the bar
    // is hidden, so the colour given here is not compared.
    QTest::newRow("no capacity") << MemoryUsage{31, 0} << "31 bytes" << -1.0 << blue << none;
}

void TestCompileProgressForm::memoryRow()
{
    QFETCH(MemoryUsage, usage);
    QFETCH(QString, figure);
    QFETCH(double, fraction);
    QFETCH(QColor, colour);
    TCompileProgressForm form;
    form.Start(QStringLiteral("Compiling..."));
    // Children of a hidden window report isVisible() as false, so the form has to be shown before
    // the checks.
    form.show();
    MemoryReport report;
    report.Data = usage;
    // Marks the capacities as known, so that the note is free for the RAM warning; the next test
    // shows the notice that appears otherwise.
    report.HasDeviceInfo = true;
    form.ShowMemoryReport(report);
    QVERIFY(form.DataRow.Caption->isVisible());
    QCOMPARE(form.DataRow.Figure->text(), figure);
    QCOMPARE(form.DataRow.Figure->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(form.DataRow.Bar->isVisible(), fraction >= 0);
    if (fraction >= 0) {
        // QCOMPARE allows a tiny relative difference between doubles, so 1900 / 2048.0 need not
        // match to the last bit.
        QCOMPARE(form.DataRow.Bar->Fraction(), fraction);
        QCOMPARE(form.DataRow.Bar->FillColor(), colour);
    }
    QFETCH(QString, note);
    QCOMPARE(form.lblMemoryNote->isVisible(), !note.isEmpty());
    if (!note.isEmpty()) {
        QCOMPARE(form.lblMemoryNote->text(), note);
        QCOMPARE(form.lblMemoryNote->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    }
    // Nothing is cut off: the window has grown to hold the rows.
    QVERIFY(form.height() >= form.layout()->totalMinimumSize().height());
}

void TestCompileProgressForm::notesAndNewBuild()
{
    TCompileProgressForm form;
    form.Start(QStringLiteral("Compiling..."));
    form.show();
    MemoryReport old;
    // 400 bytes used and no capacity: the row has a figure without a bar, and the note says that
    // device information is lacking.
    old.Program = {400, 0};
    form.ShowMemoryReport(old);
    QCOMPARE(form.lblMemoryNote->text(), NoDeviceInfoNotice());
    QVERIFY(form.lblMemoryNote->isVisible());
    QVERIFY(!form.ProgramRow.Bar->isVisible());

    // The same form starts again, and what the old report showed must be hidden.
    form.Start(QStringLiteral("Compiling..."));
    for (const auto *row : {&form.ProgramRow, &form.DataRow, &form.EepromRow})
        QVERIFY(!row->Caption->isVisible() && !row->Figure->isVisible());
    QVERIFY(!form.lblMemoryNote->isVisible());

    // Each overflow gets a line of its own in the order given, also when the amount is not known.
    form.ShowLinkOverflows({{MemoryRegion::Ram, 968}, {MemoryRegion::Flash, std::nullopt}});
    QCOMPARE(form.lblMemoryNote->text(), OverflowText({MemoryRegion::Ram, 968}) + u'\n' +
                                             OverflowText({MemoryRegion::Flash, std::nullopt}));
    QCOMPARE(form.lblMemoryNote->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // An overflow fills the note without bringing the memory rows back.
    QVERIFY(!form.DataRow.Caption->isVisible());
}

QTEST_MAIN(TestCompileProgressForm)
#include "tst_compileprogressform.moc"
