/*
 * Drives the page setup dialog as a user would and compares the print settings it stores. Most
 * tests load settings through ShownDialog, focus a header or footer box, trigger commands and call
 * StorePageSetup before looking at the result. Font and colour dialogs are replaced by queues of
 * answers, so nothing waits for a user. The unit test uses a bare dialog, because it needs neither
 * focus nor choosers.
 */
#include "tools/ui/headerfooterbox.h"
#include "tools/ui/headerfooterpanel.h"
#include "tools/ui/pagesetupdialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

using namespace Quilor;

namespace {

// The dialog on screen and active, so that its boxes can take the keyboard focus.
struct ShownDialog
{
    TPageSetupDlg dialog;
    QList<QFont> fonts;   // the font dialog's answers, in turn
    QList<QColor> colors; // the colour dialog's answers, in turn

    // The settings must outlive the dialog, which writes the chosen unit into them even before
    // StorePageSetup is called.
    explicit ShownDialog(PrintSettings &settings)
    {
        // The choosers capture this, so a ShownDialog must stay where it was built. Each call uses
        // up one answer, and an empty queue acts like a cancelled dialog.
        dialog.Choosers.Font = [this](const QFont &, QWidget *) -> std::optional<QFont> {
            if (fonts.isEmpty())
                return std::nullopt;
            return fonts.takeFirst();
        };
        dialog.Choosers.Color = [this](const QColor &, QWidget *) -> std::optional<QColor> {
            if (colors.isEmpty())
                return std::nullopt;
            return colors.takeFirst();
        };
        dialog.LoadPageSetup(settings);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    // Brings the box into view and gives it the focus. Both the outer tab and the panel's own page
    // are turned first, since a widget on a hidden page can't take the focus.
    void enter(HeaderFooterBox *box)
    {
        dialog.PageControl->setCurrentIndex(1);
        // The box needn't be a direct child of its panel, so the parents are climbed until the
        // panel is met. A box outside any panel would leave panel null, so only header and footer
        // boxes may be passed.
        auto *panel = box->parentWidget();
        while (panel && !qobject_cast<HeaderFooterPanel *>(panel))
            panel = panel->parentWidget();
        static_cast<HeaderFooterPanel *>(panel)->Pages->setCurrentWidget(box);
        box->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(box->hasFocus());
    }
};

// Builds the item a test expects or loads. The defaults, 10 points and style 0, equal a fresh
// PrintFontSpec, which the font test relies on for its untouched line.
HeaderFooterItem item(const QString &text, int line, ItemAlignment alignment, int points = 10,
                      int style = 0)
{
    HeaderFooterItem i;
    i.Text = text;
    i.LineNumber = line;
    i.Alignment = alignment;
    i.Font.PointSize = points;
    i.Font.Style = style;
    return i;
}

} // namespace

class TestPageSetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void aBoldLineInTheRightBoxComesBackBold()
    {
        PrintSettings settings;
        // The default header has lines on the left and in the centre. They are removed so that the
        // right box alone yields items and the other two reopen empty.
        settings.Header.Items.clear();
        {
            // The block destroys the first dialog before the second is built, so the bold line can
            // reach the second only through the settings.
            ShownDialog shown(settings);
            HeaderFooterBox *box = shown.dialog.Header->RightBox;
            QCOMPARE(box->objectName(), QStringLiteral("REHeaderRight"));
            shown.enter(box);
            QTest::keyClicks(box, QStringLiteral("Page "));
            shown.dialog.PageNumberCmd->trigger();
            QTest::keyClicks(box, QStringLiteral(" of "));
            shown.dialog.PageCountCmd->trigger();
            // Nothing is selected and all the text is already typed, yet the whole line must come
            // back bold: the command formats the caret's line, not just what is typed next.
            shown.dialog.BoldCmd->trigger();
            shown.dialog.StorePageSetup(settings);
        }
        QCOMPARE(settings.Header.Items,
                 QList<HeaderFooterItem>{item(QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$"), 1,
                                              ItemAlignment::Right, 10, FontStyle::Bold)});

        ShownDialog reopened(settings);
        const QList<BoxLine> lines = reopened.dialog.Header->RightBox->Lines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].text, QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$"));
        QVERIFY(lines[0].font.bold());
        QVERIFY(reopened.dialog.Header->LeftBox->Lines().isEmpty());
        QVERIFY(reopened.dialog.Header->CenterBox->Lines().isEmpty());
    }

    void itemsLoadIntoTheBoxesOfTheirAlignment()
    {
        PrintSettings settings; // the default header: two lines left, two centred
        ShownDialog shown(settings);
        const QList<BoxLine> left = shown.dialog.Header->LeftBox->Lines();
        const QList<BoxLine> centre = shown.dialog.Header->CenterBox->Lines();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left[1].text, QStringLiteral("$TITLE$"));
        QCOMPARE(centre.size(), 2);
        QCOMPARE(centre[1].font.pointSize(), 6);
        QCOMPARE(shown.dialog.Footer->CenterBox->Lines()[0].text,
                 QStringLiteral("$PAGENUM$/$PAGECOUNT$"));

        // Each box numbers its lines from 1.
        shown.dialog.StorePageSetup(settings);
        QList<HeaderFooterItem> expected = PrintSettings::DefaultHeader().Items;
        expected[2].LineNumber = 1;
        expected[3].LineNumber = 2;
        QCOMPARE(settings.Header.Items, expected);
    }

    void commandsWorkOnlyInTheFocusedBox()
    {
        PrintSettings settings;
        ShownDialog shown(settings);
        TPageSetupDlg &d = shown.dialog;
        QCOMPARE(d.CurrentBox(), d.Header->LeftBox);
        d.PageControl->setCurrentIndex(0);
        d.EditTop->setFocus();
        QTRY_VERIFY(d.EditTop->hasFocus());
        QVERIFY(!d.BoldCmd->isEnabled());

        shown.enter(d.Footer->CenterBox);
        QVERIFY(d.BoldCmd->isEnabled() && d.TitleCmd->isEnabled());
        QCOMPARE(d.CurrentBox(), d.Footer->CenterBox);
        // The check box takes the focus from the text box, which turns the commands off, but
        // CurrentBox still names the box that was last focused.
        d.Footer->MirrorCheck->setFocus();
        QTRY_VERIFY(d.Footer->MirrorCheck->hasFocus());
        QVERIFY(!d.FontCmd->isEnabled());
        QCOMPARE(d.CurrentBox(), d.Footer->CenterBox);
    }

    void theFontCommandChangesTheCaretLineOnly()
    {
        PrintSettings settings;
        settings.Header.Items = {item(QStringLiteral("first"), 1, ItemAlignment::Left),
                                 item(QStringLiteral("second"), 2, ItemAlignment::Left)};
        ShownDialog shown(settings);
        HeaderFooterBox *box = shown.dialog.Header->LeftBox;
        shown.enter(box);
        QTextCursor caret = box->textCursor();
        // Block 1 is the second line. "first" and its paragraph break fill positions 0 to 5, so
        // the line starts at 6 and the caret goes to 9, inside the word.
        caret.setPosition(box->document()->findBlockByNumber(1).position() + 3);
        box->setTextCursor(caret);
        shown.fonts = {QFont(QStringLiteral("DejaVu Serif"), 15)};
        shown.dialog.FontCmd->trigger();
        // The command has to reach the whole line without leaving it selected, or the next key
        // typed would replace the text.
        QCOMPARE(box->textCursor().position(), caret.position());
        QVERIFY(!box->textCursor().hasSelection());

        // Italic is added to the font just chosen: name and size must survive and only the style
        // change.
        shown.dialog.ItalicCmd->trigger();
        shown.dialog.StorePageSetup(settings);
        QCOMPARE(settings.Header.Items[0].Font, PrintFontSpec());
        const PrintFontSpec &second = settings.Header.Items[1].Font;
        QCOMPARE(second.Name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(second.PointSize, 15);
        QCOMPARE(second.Style, FontStyle::Italic);
        QCOMPARE(settings.Header.Items[1].Text, QStringLiteral("second"));
    }

    void framesAndColours()
    {
        PrintSettings settings;
        ShownDialog shown(settings);
        HeaderFooterPanel *footer = shown.dialog.Footer;
        QCOMPARE(footer->LineCheck->text(), QStringLiteral("Line above"));
        QCOMPARE(shown.dialog.Header->LineCheck->text(), QStringLiteral("Line under"));
        footer->LineCheck->setChecked(true);
        footer->ShadowCheck->setChecked(true);
        // Answers are taken in the order of the clicks, so red goes to the line and blue to the
        // shadow.
        shown.colors = {QColor(255, 0, 0), QColor(0, 0, 255)};
        footer->LineColor->click();
        footer->ShadowColor->click();
        footer->MirrorCheck->setChecked(true);
        shown.dialog.StorePageSetup(settings);
        QCOMPARE(settings.Footer.Frames, FrameKind::Line | FrameKind::Shaded);
        // Stored colours keep red in the lowest byte: QColor(255, 0, 0) becomes 0x0000ff and
        // QColor(0, 0, 255) becomes 0xff0000.
        QCOMPARE(settings.Footer.LineColor, 0x0000ff);
        QCOMPARE(settings.Footer.ShadedColor, 0xff0000);
        QVERIFY(settings.Footer.MirrorPosition);
        QCOMPARE(settings.Header.Frames, FrameSet());
    }

    void choosingThePrintFontTwiceShowsTheLast()
    {
        PrintSettings settings;
        ShownDialog shown(settings);
        QCOMPARE(shown.dialog.PrintFont->text(), QStringLiteral("Courier New 10"));
        shown.fonts = {QFont(QStringLiteral("DejaVu Sans"), 12),
                       QFont(QStringLiteral("DejaVu Sans Mono"), 14)};
        shown.dialog.PrintFontButton->click();
        shown.dialog.PrintFontButton->click();
        QCOMPARE(shown.dialog.PrintFont->text(), QStringLiteral("DejaVu Sans Mono 14"));
        QCOMPARE(shown.dialog.PrintFont->font().family(), QStringLiteral("DejaVu Sans Mono"));
        shown.fonts.clear(); // cancelled: the label keeps its font
        shown.dialog.PrintFontButton->click();
        shown.dialog.StorePageSetup(settings);
        QCOMPARE(settings.Font.Name, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(settings.Font.PointSize, 14);
    }

    void unitsShowTheSameDistances_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<MarginUnit>("margins");
        QTest::addColumn<QStringList>("shown"); // top, header, footer, bottom, left, gutter, right
        // The rows show the same lengths: 25.4 mm is 1 inch or 1000 mils, and 15.24 mm is 15.24 /
        // 25.4 = 0.6 inch or 600 mils. Trailing zeros aren't shown.
        QTest::newRow("mm") << "mm" << MarginUnit::Millimeters
                            << QStringList{"25.4", "15.24", "15.24", "25.4", "25.4", "0", "15.24"};
        QTest::newRow("cm") << "cm" << MarginUnit::Centimeters
                            << QStringList{"2.54", "1.524", "1.524", "2.54", "2.54", "0", "1.524"};
        QTest::newRow("Inch") << "Inch" << MarginUnit::Inches
                              << QStringList{"1", "0.6", "0.6", "1", "1", "0", "0.6"};
        QTest::newRow("mils") << "mils" << MarginUnit::Mils
                              << QStringList{"1000", "600", "600", "1000", "1000", "0", "600"};
    }
    void unitsShowTheSameDistances()
    {
        QFETCH(QString, unit);
        QFETCH(MarginUnit, margins);
        QFETCH(QStringList, shown);
        PrintSettings settings;
        // The dialog starts in a unit other than the one tested, because choosing the entry
        // already current changes nothing in a combo box and the conversion wouldn't run.
        settings.Margins.Unit = unit == u"Inch" ? MarginUnit::Millimeters : MarginUnit::Inches;
        TPageSetupDlg dialog;
        dialog.LoadPageSetup(settings);
        dialog.CBUnits->setCurrentText(unit);
        // The fields are in the order of the "shown" column, as the two lists are compared
        // position by position.
        const QList<QLineEdit *> fields = {dialog.EditTop,    dialog.EditHeader, dialog.EditFooter,
                                           dialog.EditBottom, dialog.EditLeft,   dialog.EditGutter,
                                           dialog.EditRight};
        QStringList texts;
        for (QLineEdit *field : fields)
            texts << field->text();
        QCOMPARE(texts, shown);
        // The settings take the unit at once, and the distances stay exact.
        QCOMPARE(settings.Margins.Unit, margins);
        // Distances are kept in millimetres whatever unit is shown, so the right margin is still
        // 15.24 when its field reads 0.6 or 600.
        QCOMPARE(settings.Margins.Right, 15.24);
    }
};

QTEST_MAIN(TestPageSetupDlg)
#include "tst_pagesetupdialog.moc"
