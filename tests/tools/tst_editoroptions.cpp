/*
 * Tests how editor options are read from and written to the settings. throughFile() sends options
 * through the complete settings text and back, and fromXml() reads them from hand-written XML, so
 * the tests cover both directions. Between them they check the defaults, the survival of each
 * value, the keeping of unknown entries and the refusal of malformed ones. Most checks compare
 * whole EditorOptions values, so a change in an unrelated option is noticed too.
 */
#include "shell/settings.h"
#include "tools/editoroptions.h"

#include <QtTest>

using namespace Quilor;

namespace {

// The options as the settings file gives them back after a write and a read.
EditorOptions throughFile(const EditorOptions &options)
{
    Settings settings;
    settings.EditOptions = EditorOptionsElement(options);
    Settings read;
    // Text that does not parse gives the defaults, which fail the comparison in any test that set
    // something else.
    if (!ParseSettings(SettingsText(settings), read))
        return {};
    return ReadEditorOptions(read.EditOptions);
}

// "EditOptions" read from the XML of its children.
EditorOptions fromXml(const QString &children)
{
    // The children go in unescaped, so callers can pass nested elements but must escape special
    // characters themselves.
    const QString file =
        QStringLiteral("<Configuration><EditOptions>%1</EditOptions></Configuration>")
            .arg(children);
    Settings read;
    // This must not pass quietly: the malformed-value rows expect the defaults, and unparsed XML
    // would look just like them.
    if (!ParseSettings(file.toUtf8(), read))
        qFatal("test XML does not parse");
    return ReadEditorOptions(read.EditOptions);
}

} // namespace

class TestEditorOptions : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAreWhatAFreshEditorNeeds()
    {
        // An empty element stands for a settings file that says nothing about the editor.
        const EditorOptions o = ReadEditorOptions(SettingsElement{});
        QCOMPARE(o, EditorOptions{});
        // Goes through all options by number, so an option added later has to be off by default or
        // be listed here.
        for (int i = 0; i < EditorOptionCount; ++i) {
            const auto option = EditorOption(i);
            const bool on =
                option == EditorOption::AutoIndent || option == EditorOption::GroupUndo ||
                option == EditorOption::EnhanceHomeKey || option == EditorOption::SmartTabDelete ||
                option == EditorOption::TabIndent;
            QVERIFY2(o.has(option) == on, qPrintable(EditorOptionName(option)));
        }
        QVERIFY(o.font.name.isEmpty()); // the system's fixed font
        QCOMPARE(o.font.size, 0);
        QVERIFY(o.gutter.showLineNumbers);
        QVERIFY(!o.activeLineColor);
        QCOMPARE(o.insertCaret, CaretShape::VerticalLine);
        QCOMPARE(o.overwriteCaret, CaretShape::Block);
        QVERIFY(o.keyBindings.isEmpty());
    }

    // Sets values that differ from the defaults, since a value lost on the way would otherwise
    // come back as its default and go unnoticed.
    void everyValueSurvivesTheSettingsFile()
    {
        EditorOptions o;
        o.font = {QStringLiteral("DejaVu Sans Mono"), 13};
        o.options = {EditorOption::TabsToSpaces, EditorOption::ShowSpecialChars,
                     EditorOption::TrimTrailingSpaces};
        o.activeLineColor = ColorValue(1, 2, 3);
        o.selectedForeground = 7;
        // The largest colour value accepted; one more, 16777216, is among the malformed values
        // below.
        o.selectedBackground = 0xFFFFFF;
        o.insertCaret = CaretShape::HalfBlock;
        o.overwriteCaret = CaretShape::HorizontalLine;
        o.tabWidth = 3;
        // A negative spacing shows that the sign is kept.
        o.extraLineSpacing = -2;
        // The font name holds characters that XML has to escape, and a digit count of 6 is
        // accepted where 7 is refused below.
        o.gutter = {
            {QStringLiteral("Sans & <Serif>"), 7}, ColorValue(9, 8, 7), 6, false, true, true};
        // The first binding fills only its second field and the other only its third, so mixing
        // the two up would show.
        o.keyBindings = {{2300, 0x4000000 | 'J', 0}, {2176, 0, 0x8000000 | 'Z'}};
        const EditorOptions back = throughFile(o);
        QCOMPARE(back, o);
        // Comparing the elements as well covers what is written, not only what is read back.
        QCOMPARE(EditorOptionsElement(back), EditorOptionsElement(o));

        // No colour for the caret line is a value of its own.
        o.activeLineColor.reset();
        QVERIFY(!throughFile(o).activeLineColor);
    }

    // Unknown content is planted at three levels: a word in the option list, an element of its
    // own, and one nested in the gutter.
    void whatThisVersionDoesNotKnowIsWrittenBack()
    {
        const EditorOptions o = fromXml(QStringLiteral(
            "<Options>AutoIndent,RightMouseMovesCursor</Options><Shadow>3</Shadow>"
            "<Gutter><DigitCount>2</DigitCount><Gradient><From>1</From></Gradient></Gutter>"));
        QVERIFY(o.has(EditorOption::AutoIndent));
        // GroupUndo is on by default, so this shows that a given option list replaces the default
        // set instead of adding to it.
        QVERIFY(!o.has(EditorOption::GroupUndo));
        QCOMPARE(o.gutter.digitCount, 2);
        const EditorOptions back = throughFile(o);
        QCOMPARE(back, o);
        const SettingsElement element = EditorOptionsElement(back);
        // The exact text also pins the order of the words and the lack of blanks.
        QCOMPARE(element.child(QStringLiteral("Options"))->text,
                 QStringLiteral("AutoIndent,RightMouseMovesCursor"));
        QCOMPARE(element.child(QStringLiteral("Shadow"))->text, QStringLiteral("3"));
        const SettingsElement *gradient =
            element.child(QStringLiteral("Gutter"))->child(QStringLiteral("Gradient"));
        // The pointer has to be checked before the next line uses it.
        QVERIFY(gradient);
        QCOMPARE(gradient->child(QStringLiteral("From"))->text, QStringLiteral("1"));
    }

    // Qt Test pairs this table with the test of the same name without "_data" and runs that once
    // per row.
    void malformedValuesKeepTheirDefaults_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::newRow("tab width not a number") << "<TabWidth>four</TabWidth>";
        // Together with the next row this tries a width too small and one too large; 3 is accepted
        // above.
        QTest::newRow("tab width 0") << "<TabWidth>0</TabWidth>";
        QTest::newRow("tab width 17") << "<TabWidth>17</TabWidth>";
        QTest::newRow("font size 2") << "<Font><Size>2</Size></Font>";
        QTest::newRow("font size 74") << "<Font><Size>74</Size></Font>";
        QTest::newRow("font size negative") << "<Font><Size>-9</Size></Font>";
        // Were only AutoIndent picked out of this or the next row, GroupUndo would be turned off
        // and the result would differ from the defaults.
        QTest::newRow("option word with blanks") << "<Options>Auto Indent</Options>";
        QTest::newRow("option word with symbols") << "<Options>AutoIndent;GroupUndo</Options>";
        QTest::newRow("active line colour too big")
            << "<ActiveLineColor>16777216</ActiveLineColor>";
        QTest::newRow("active line colour a name") << "<ActiveLineColor>red</ActiveLineColor>";
        QTest::newRow("selection colour negative")
            << "<SelectedColor><Foreground>-1</Foreground></SelectedColor>";
        QTest::newRow("selection colour none")
            << "<SelectedColor><Background>clNone</Background></SelectedColor>";
        QTest::newRow("caret shape unknown") << "<InsertCaret>Triangle</InsertCaret>";
        // This number still fits an int, so it is refused for its size; the one in the next row
        // exceeds even 64 bits and cannot be converted at all.
        QTest::newRow("line spacing huge") << "<ExtraLineSpacing>99999999</ExtraLineSpacing>";
        QTest::newRow("line spacing overflowing")
            << "<ExtraLineSpacing>99999999999999999999</ExtraLineSpacing>";
        QTest::newRow("digit count 0") << "<Gutter><DigitCount>0</DigitCount></Gutter>";
        QTest::newRow("digit count 7") << "<Gutter><DigitCount>7</DigitCount></Gutter>";
        QTest::newRow("line numbers maybe")
            << "<Gutter><ShowLineNumbers>maybe</ShowLineNumbers></Gutter>";
        QTest::newRow("gutter colour text") << "<Gutter><Color>silver</Color></Gutter>";
        // A refused binding is left out entirely, so the list has to stay empty as in the
        // defaults.
        QTest::newRow("binding without command")
            << "<KeyBindings><Item><Key>65</Key></Item></KeyBindings>";
        QTest::newRow("binding command text")
            << "<KeyBindings><Item><Command>LineDown</Command></Item></KeyBindings>";
        QTest::newRow("binding key negative")
            << "<KeyBindings><Item><Command>2300</Command><Key>-5</Key></Item></KeyBindings>";
        QTest::newRow("binding not an item")
            << "<KeyBindings><Binding><Command>2300</Command></Binding></KeyBindings>";
        // The element has a child but no text, which must not be read as a number.
        QTest::newRow("values nested where text belongs") << "<TabWidth><Four/></TabWidth>";
    }

    void malformedValuesKeepTheirDefaults()
    {
        QFETCH(QString, xml);
        // Comparing with a complete default value also shows that the bad entry disturbed nothing
        // else.
        QCOMPARE(fromXml(xml), EditorOptions{});
    }

    // Each bad value is dropped on its own, without taking its neighbours along.
    void goodValuesNextToBadOnesAreRead()
    {
        const EditorOptions o = fromXml(
            QStringLiteral("<TabWidth>x</TabWidth><Font><Name>Mono</Name><Size>99</Size></Font>"
                           "<Options>[TabsToSpaces, smarttabs]</Options>"
                           "<KeyBindings><Item><Command>x</Command></Item>"
                           "<Item><Command>2301</Command><Key>66</Key></Item></KeyBindings>"));
        QCOMPARE(o.tabWidth, 8);
        // The size 99 is refused and falls back to 0, while the name beside it is kept.
        QCOMPARE(o.font, (EditorFont{QStringLiteral("Mono"), 0}));
        QCOMPARE(o.options, (EditorOptionSet{EditorOption::TabsToSpaces, EditorOption::SmartTabs}));
        // The first item has no usable command and is skipped; the second is still read.
        QCOMPARE(o.keyBindings, (QList<KeyBinding>{{2301, 66, 0}}));
    }
};

// No application object is created, so the tests here must not need one. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestEditorOptions)
#include "tst_editoroptions.moc"
