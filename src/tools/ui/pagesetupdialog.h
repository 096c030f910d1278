#pragma once

#include "tools/printsettings.h"
#include "tools/ui/pagesetupchoosers.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace Quilor {

class HeaderFooterBox;
class HeaderFooterPanel;

// "Page Setup": the margins, options and print font on one page, the header and footer on the
// other. It edits the printing settings it was loaded from; only a change of unit reaches them
// before StorePageSetup.
class TPageSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TPageSetupDlg(QWidget *parent = nullptr);
    ~TPageSetupDlg() override;

    // The font and colour dialogs; replaceable.
    PageSetupChoosers Choosers;

    QTabWidget *PageControl;
    // " Margins "
    QComboBox *CBUnits;
    QLineEdit *EditTop;
    QLineEdit *EditHeader;
    QLineEdit *EditFooter;
    QLineEdit *EditBottom;
    QLineEdit *EditLeft;
    QLineEdit *EditGutter;
    QLineEdit *EditRight;
    QPushButton *PrintFontButton;
    QLabel *PrintFont;
    QCheckBox *CBMirrorMargins;
    QCheckBox *CBLineNumbers;
    QCheckBox *CBLineNumbersInMargin;
    QCheckBox *CBHighlight;
    QCheckBox *CBColors;
    QCheckBox *CBWrap;
    // "  Header && Footer  "
    QToolBar *HeaderFooterTools;
    QAction *PageNumberCmd;
    QAction *PageCountCmd;
    QAction *TimeCmd;
    QAction *DateCmd;
    QAction *TitleCmd;
    QAction *FontCmd;
    QAction *BoldCmd;
    QAction *ItalicCmd;
    QAction *UnderlineCmd;
    HeaderFooterPanel *Header;
    HeaderFooterPanel *Footer;

    // Fills the dialog from the settings, which it keeps for a change of unit.
    void LoadPageSetup(PrintSettings &component);
    // Puts what the dialog shows into the settings.
    void StorePageSetup(PrintSettings &component);

    // The box last entered; the header's left box after LoadPageSetup.
    HeaderFooterBox *CurrentBox() const { return m_current; }
    // The print font as the label shows it.
    QFont ChosenPrintFont() const;

private:
    QList<QLineEdit *> distanceFields() const;
    void showMargins(const PrintMargins &margins);
    void readMargins(PrintMargins &margins) const;
    void unitsChanged(int index);
    void showPrintFont(const QFont &font);
    void choosePrintFont();
    void chooseLineFont();
    void updateCommands();
    void buildMarginsPage(QWidget *page);
    void buildHeaderFooterPage(QWidget *page);

    PrintSettings *m_component = nullptr;
    HeaderFooterBox *m_current = nullptr;
    QStringList m_shownDistances; // the distance texts as last shown, to tell typed ones
};

} // namespace Quilor
