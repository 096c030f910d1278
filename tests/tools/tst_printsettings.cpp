/*
 * Tests how print settings are turned into stored text and XML-like elements and back. Header and
 * footer items are packed into one string, margins and the font are elements with named children,
 * and each form is checked for a lossless round trip and for falling back to defaults on bad
 * input. Further tests cover unit conversion and the expansion of page fields. The last one sends
 * a full set of values through a settings file on disk.
 */
#include "shell/apppaths.h"
#include "shell/settings.h"
#include "tools/printsettings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;

namespace {

// The default arguments equal what a parsed item has when its font fields are absent, so rows can
// leave them out.
HeaderFooterItem item(const QString &text, int line, ItemAlignment alignment, int points = 10,
                      int style = 0, const QString &font = QStringLiteral("Arial"))
{
    HeaderFooterItem i;
    i.Text = text;
    i.LineNumber = line;
    i.Alignment = alignment;
    i.Font.Name = font;
    i.Font.PointSize = points;
    i.Font.Style = style;
    return i;
}

// A failing check returns from this helper only; the test is marked as failed, but the caller
// carries on with its next statement.
void compareMargins(const PrintMargins &a, const PrintMargins &b)
{
    QCOMPARE(a.Unit, b.Unit);
    // The loop goes over pointers to members. The tolerance allows for rounding when a distance is
    // converted to another unit and back; a NaN fails too, as it compares false.
    for (auto m : {&PrintMargins::Left, &PrintMargins::Right, &PrintMargins::Top,
                   &PrintMargins::Bottom, &PrintMargins::Gutter, &PrintMargins::Header,
                   &PrintMargins::Footer, &PrintMargins::LeftHFTextIndent,
                   &PrintMargins::RightHFTextIndent, &PrintMargins::HFInternalMargin})
        QVERIFY2(qAbs(a.*m - b.*m) < 1e-9, qPrintable(QString::number(a.*m)));
    QCOMPARE(a.MirrorMargins, b.MirrorMargins);
}

} // namespace

class TestPrintSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultHeaderAndFooterReadAndWriteUnchanged()
    {
        const Settings defaults;
        const PrintSettings print = ReadPrintSettings(defaults);
        const QList<HeaderFooterItem> expected = {
            item(QStringLiteral("This is the first line in the header"), 1, ItemAlignment::Left),
            item(QStringLiteral("$TITLE$"), 2, ItemAlignment::Left),
            item(QStringLiteral("Page: $PAGENUM$ of $PAGECOUNT$"), 3, ItemAlignment::Center),
            item(QStringLiteral("Print Date: $DATE$. Time: $TIME$"), 4, ItemAlignment::Center, 6)};
        QCOMPARE(print.Header.Items, expected);
        // Two items may share a line number when their alignment differs.
        QCOMPARE(print.Footer.Items,
                 (QList<HeaderFooterItem>{
                     item(QStringLiteral("$PAGENUM$/$PAGECOUNT$"), 1, ItemAlignment::Center),
                     item(QStringLiteral("Printed by Quilor"), 1, ItemAlignment::Left, 6)}));
        QCOMPARE(print.Font.Name, QStringLiteral("Courier New"));
        QCOMPARE(print.Font.PointSize, 10);
        QCOMPARE(print.Margins.Unit, MarginUnit::Inches);
        // Distances are held in millimetres whatever Unit says, so the default of one inch reads
        // as 25.4.
        QCOMPARE(print.Margins.Left, 25.4);

        Settings written;
        WritePrintSettings(print, written);
        // The comparison is on the stored string itself, so reading and writing the defaults must
        // not alter a single character.
        QCOMPARE(written.PrintHeader, defaults.PrintHeader);
        QCOMPARE(written.PrintFooter, defaults.PrintFooter);
        // Written in the chosen unit: 15.24 mm / 25.4 = 0.6 inches.
        QCOMPARE(written.PrintMargins.child(QStringLiteral("Right"))->text, QStringLiteral("0.6"));
        // The height is in pixels at 96 per inch, negative as a character height: 10 * 96 / 72 =
        // 13.3, rounded to 13.
        QCOMPARE(written.PrintFont.child(QStringLiteral("Height"))->text, QStringLiteral("-13"));
    }

    void itemTextsSurviveTheSeparators_data()
    {
        QTest::addColumn<QString>("text");
        // "/" separates items and a backslash with a point separates fields, so texts containing
        // these must be escaped when packed.
        QTest::newRow("slash") << QStringLiteral("Page 1/2");
        QTest::newRow("backslash") << QStringLiteral("C:\\avr\\main.c");
        QTest::newRow("backslash point") << QStringLiteral("a\\.b");
        QTest::newRow("backslash comma") << QStringLiteral("a\\,b");
        QTest::newRow("two backslashes point") << QStringLiteral("a\\\\.b/");
        QTest::newRow("ends in a backslash") << QStringLiteral("end\\");
    }
    void itemTextsSurviveTheSeparators()
    {
        QFETCH(QString, text);
        // The text doubles as the font name, which puts both string fields to the test. The second
        // item shows that the boundary after the first is still found.
        const QList<HeaderFooterItem> items = {
            item(text, 1, ItemAlignment::Right, 12, FontStyle::Bold, text),
            item(QStringLiteral("next"), 2, ItemAlignment::Left)};
        QCOMPARE(ParseHeaderFooterItems(HeaderFooterItemsText(items)), items);
    }

    void garbledItemsKeepDefaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<HeaderFooterItem>>("expected");
        const HeaderFooterItem plain = item(QStringLiteral("x"), 1, ItemAlignment::Left);
        QTest::newRow("empty") << QString() << QList<HeaderFooterItem>{};
        QTest::newRow("only separators") << QStringLiteral("//") << QList<HeaderFooterItem>{};
        QTest::newRow("text alone") << QStringLiteral("x") << QList<HeaderFooterItem>{plain};
        // None of the fields after the text is a number where one is needed, so each falls back
        // separately while the text is kept.
        QTest::newRow("words for numbers") << QStringLiteral(R"(x\.a\.b\.c\.\.e\.f\.g\.h\.i\.j)")
                                           << QList<HeaderFooterItem>{plain};
        QTest::newRow("out of range")
            << QStringLiteral(R"(x\.999\.-5\.-999999999\.Arial\.9\.0\.0\.99\.0\.7)")
            << QList<HeaderFooterItem>{plain};
        // The height is 0, so the size of 14 points is taken from its own field. The last two
        // fields are the line, 3, and the alignment, 2 for right.
        QTest::newRow("size without height")
            << QStringLiteral(R"(x\.1\.0\.0\.Arial\.0\.96\.14\.0\.3\.2)")
            << QList<HeaderFooterItem>{item(QStringLiteral("x"), 3, ItemAlignment::Right, 14)};
        // Here the size is 0 and comes from the height at 120 pixels per inch: 20 * 72 / 120 = 12
        // points.
        QTest::newRow("height at another resolution")
            << QStringLiteral(R"(x\.1\.0\.-20\.Arial\.0\.120\.0\.0\.1\.0)")
            << QList<HeaderFooterItem>{item(QStringLiteral("x"), 1, ItemAlignment::Left, 12)};
        // Fields after the eleventh are ignored, and the item is still accepted.
        QTest::newRow("extra fields")
            << QStringLiteral(R"(x\.1\.0\.-13\.Arial\.0\.96\.10\.0\.1\.0\.more\.fields)")
            << QList<HeaderFooterItem>{plain};
    }
    void garbledItemsKeepDefaults()
    {
        QFETCH(QString, text);
        QFETCH(QList<HeaderFooterItem>, expected);
        QCOMPARE(ParseHeaderFooterItems(text), expected);
    }

    void unitsConvert_data()
    {
        QTest::addColumn<MarginUnit>("unit");
        // How many of the unit make one inch.
        QTest::addColumn<double>("perInch");
        QTest::newRow("mm") << MarginUnit::Millimeters << 25.4;
        QTest::newRow("cm") << MarginUnit::Centimeters << 2.54;
        QTest::newRow("inch") << MarginUnit::Inches << 1.0;
        QTest::newRow("mils") << MarginUnit::Mils << 1000.0;
    }
    void unitsConvert()
    {
        QFETCH(MarginUnit, unit);
        QFETCH(double, perInch);
        // 0.6 inches is 15.24 mm, so mils must give 600 and centimetres 1.524.
        QVERIFY(qFuzzyCompare(FromMillimeters(25.4 * 0.6, unit), 0.6 * perInch));
        QVERIFY(qFuzzyCompare(ToMillimeters(perInch, unit), 25.4));

        // Stored in the unit, read back the same distances.
        PrintMargins margins;
        // Unit changes only how the distances are written. The 3.3 set below stays millimetres and
        // is stored as about 0.1299 when the unit is inches, so enough digits must be written to
        // pass the comparison.
        margins.Unit = unit;
        margins.Gutter = 3.3;
        margins.MirrorMargins = true;
        // The element already has the default children, so writing must replace their values.
        SettingsElement element = Settings::DefaultPrintMargins();
        WritePrintMargins(margins, element);
        compareMargins(ReadPrintMargins(element), margins);
    }

    void garbledMarginsKeepDefaults()
    {
        SettingsElement element{QStringLiteral("PrintMargins"), {}, {}};
        // "nan" and "inf" can parse as numbers and 1e308 is finite, but in inches it overflows on
        // conversion to millimetres; a valid number alone is therefore not enough. Margins without
        // a child, such as Gutter, must get their default too.
        const std::pair<const char *, const char *> values[] = {
            {"UnitSystem", "Furlongs"}, {"Left", "abc"},   {"Right", "-1"}, {"Top", "nan"},
            {"Bottom", "1e308"},        {"Header", "inf"}, {"Footer", ""},  {"MirrorMargins", "2"},
            {"Later", "kept"}};
        for (const auto &[name, text] : values)
            element.children.append({QString::fromLatin1(name), QString::fromLatin1(text), {}});
        compareMargins(ReadPrintMargins(element), PrintMargins());

        // Writing corrects the known children in place and leaves the unknown one alone. Left goes
        // from "abc" to "1", the default 25.4 mm in inches.
        WritePrintMargins(PrintMargins(), element);
        QCOMPARE(element.child(QStringLiteral("Later"))->text, QStringLiteral("kept"));
        QCOMPARE(element.child(QStringLiteral("Left"))->text, QStringLiteral("1"));
    }

    void printFontElement()
    {
        SettingsElement element = Settings::DefaultPrintFont();
        // A child that the font code does not know must survive the write.
        element.children.append({QStringLiteral("Later"), QStringLiteral("kept"), {}});
        const PrintFontSpec font{
            QStringLiteral("DejaVu Sans Mono"), 11, FontStyle::Bold | FontStyle::Italic, 255, 1, 0};
        WritePrintFont(font, element);
        QCOMPARE(ReadPrintFont(element), font);
        QCOMPARE(element.child(QStringLiteral("Later"))->text, QStringLiteral("kept"));

        // A name of blanks only, an enormous height and a negative colour are each refused, which
        // leaves the complete default font.
        SettingsElement garbled{QStringLiteral("PrintFont"),
                                {},
                                {{QStringLiteral("Name"), QStringLiteral("  "), {}},
                                 {QStringLiteral("Height"), QStringLiteral("-99999999"), {}},
                                 {QStringLiteral("Color"), QStringLiteral("-16777208"), {}}}};
        QCOMPARE(ReadPrintFont(garbled), PrintSettings().Font);
    }

    void fieldsExpand()
    {
        const QDateTime now(QDate(2024, 3, 9), QTime(14, 5));
        // The title itself contains a field name. It must appear unchanged in the result, which
        // shows that inserted text is not expanded again.
        const PageFields fields{3, 12, QStringLiteral("/home/me/$PAGENUM$.c"), now};
        // The expected date and time are built with the same system locale, so the test does not
        // depend on the machine's regional format.
        const QLocale locale = QLocale::system();
        QCOMPARE(ExpandFields(QStringLiteral("$PAGENUM$ of $PAGECOUNT$ in $TITLE$"), fields),
                 QStringLiteral("3 of 12 in /home/me/$PAGENUM$.c"));
        // Field names are case sensitive: the lower-case one stays as plain text.
        QCOMPARE(ExpandFields(QStringLiteral("$DATE$ $TIME$ $pagenum$"), fields),
                 locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                     locale.toString(now.time(), QLocale::ShortFormat) +
                     QStringLiteral(" $pagenum$"));
    }

    void settingsFileRoundTrip()
    {
        QTemporaryDir home;
        const QByteArray previous = qgetenv("QUILOR_HOME");
        // Points the settings path at the temporary folder, so the test does not touch the
        // settings of whoever runs it.
        qputenv("QUILOR_HOME", home.path().toLocal8Bit());

        // A value lost on the way comes back as its default, so it shows up only where the two
        // differ: Left is 30 against 25.4, the font size 9 against 10.
        PrintSettings print;
        print.Header.Items = {item(QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$"), 1,
                                   ItemAlignment::Right, 12, FontStyle::Bold)};
        print.Header.Frames = FrameKind::Line | FrameKind::Box;
        print.Header.LineColor = 255;
        print.Header.MirrorPosition = true;
        // The "/" in this text is also the item separator, so its escaping has to survive the file
        // as well.
        print.Footer.Items = {item(QStringLiteral("$TITLE$ / $DATE$"), 2, ItemAlignment::Center)};
        print.Footer.Frames = FrameKind::Shaded;
        print.Footer.ShadedColor = 0x123456;
        print.Margins.Unit = MarginUnit::Millimeters;
        print.Margins.Left = 30;
        print.Margins.Gutter = 7.5;
        print.Margins.MirrorMargins = true;
        print.LineNumbers = true;
        print.LineNumbersInMargin = true;
        print.Highlight = false;
        print.Colors = true;
        print.Wrap = false;
        print.Font = {QStringLiteral("DejaVu Sans Mono"), 9, FontStyle::Italic, 0x00ff00, 1, 0};

        Settings settings;
        // Stands for an element this program does not know; it must pass through both the
        // conversion and the file.
        settings.PrintMargins.children.append({QStringLiteral("Later"), QStringLiteral("x"), {}});
        WritePrintSettings(print, settings);
        QVERIFY(WriteSettingsFile(SettingsFilePath(), settings));
        const Settings reread = ReadSettingsFile(SettingsFilePath());
        const PrintSettings back = ReadPrintSettings(reread);
        // Put back before the comparisons, because a failing one returns from the test at once.
        qputenv("QUILOR_HOME", previous);

        QCOMPARE(back.Header.Items, print.Header.Items);
        QCOMPARE(back.Header.Frames, print.Header.Frames);
        QCOMPARE(back.Header.LineColor, 255);
        QVERIFY(back.Header.MirrorPosition);
        QCOMPARE(back.Footer.Items, print.Footer.Items);
        QCOMPARE(back.Footer.Frames, print.Footer.Frames);
        QCOMPARE(back.Footer.ShadedColor, 0x123456);
        // Compared with a tolerance, unlike the other fields, since the distances went through
        // text in a unit.
        compareMargins(back.Margins, print.Margins);
        QCOMPARE(back.Font, print.Font);
        QVERIFY(back.LineNumbers && back.LineNumbersInMargin && !back.Highlight && back.Colors &&
                !back.Wrap);
        // Looked up in the settings as read, because PrintSettings has no place for unknown
        // children.
        QCOMPARE(reread.PrintMargins.child(QStringLiteral("Later"))->text, QStringLiteral("x"));
    }
};

QTEST_APPLESS_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
