/*
 * Fills the Page Setup dialog from a PrintSettings and writes its values back. LoadPageSetup comes
 * first: it keeps a pointer to the settings, fills both pages and makes the header's left box the
 * current one; StorePageSetup later collects what the widgets hold. Distances are stored in
 * millimetres and shown in the chosen unit, so each pass through the fields converts, and
 * m_shownDistances tells typed texts from untouched ones. The tool bar of the second page works on
 * m_current, the box last entered, and is enabled only while that box has the focus.
 */
#include "tools/ui/pagesetupdialog.h"

#include "shell/pictures.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"
#include "shell/ui/sheets.h"
#include "tools/ui/headerfooterbox.h"
#include "tools/ui/headerfooterpanel.h"
#include "tools/ui/printfont.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace Quilor {

namespace {

// The order of CBUnits' entries.
constexpr MarginUnit kUnits[] = {MarginUnit::Millimeters, MarginUnit::Centimeters,
                                 MarginUnit::Inches, MarginUnit::Mils};

// Turns a unit into its entry in CBUnits, which relies on kUnits and the combo box listing the
// units in the same order. A new unit needs an entry in both, and the limit of 4 here and in
// unitsChanged raised.
int unitIndex(MarginUnit unit)
{
    for (int i = 0; i < 4; ++i) {
        if (kUnits[i] == unit)
            return i;
    }
    // A unit that is not in the table is shown as inches, the entry at index 2.
    return 2;
}

// The seven distances the dialog shows, in the order of distanceFields().
using Distance = double PrintMargins::*;
// Pointers to members let showMargins and readMargins walk fields and distances with one index.
// Reordering this table without distanceFields() would put, say, the header distance into the
// footer field.
constexpr Distance kDistances[] = {
    &PrintMargins::Top,  &PrintMargins::Header, &PrintMargins::Footer, &PrintMargins::Bottom,
    &PrintMargins::Left, &PrintMargins::Gutter, &PrintMargins::Right};

// Gives the text in the C locale, the one the validators and readMargins use. The 'g' format drops
// trailing zeros: 12.34567 becomes "12.346" and 20.0 becomes "20". After the rounding the smallest
// non-zero value is 0.001, which 'g' still writes without an exponent, as the validators' standard
// notation requires.
QString distanceText(double value)
{
    // Three decimals are finer than any printer places a margin.
    return QLocale::c().toString(std::round(value * 1000) / 1000, 'g', 12);
}

QIcon printIcon(const char *name)
{
    return QIcon(QStringLiteral(":/icons/print/%1.svg").arg(QLatin1StringView(name)));
}

} // namespace

// Choosers is initialised before the body runs because buildHeaderFooterPage hands it to the
// header and footer panels.
TPageSetupDlg::TPageSetupDlg(QWidget *parent)
    : QDialog(parent), Choosers(PageSetupChoosers::Dialogs())
{
    setObjectName(QStringLiteral("PageSetupDlg"));
    setWindowTitle(QStringLiteral("Page Setup"));
    setModal(true);

    PageControl = new QTabWidget(this);
    auto *margins = new QWidget;
    auto *headerFooter = new QWidget;
    AddPaddedTab(*PageControl, margins, QStringLiteral(" Margins "));
    AddPaddedTab(*PageControl, headerFooter, QStringLiteral("  Header && Footer  "));
    buildMarginsPage(margins);
    buildHeaderFooterPage(headerFooter);

    auto *picture = new QLabel(this);
    const int size = Scaled(64, this);
    picture->setPixmap(PictureIcon(Picture::PageSetup).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->addWidget(picture, 1);
    right->addWidget(buttons);
    buttons->setOrientation(Qt::Vertical);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(right);
    resize(Scaled(571, this), Scaled(346, this));

    // The focusChanged signal covers the whole application, so the commands also turn off when the
    // focus goes to another window. The two connections come after the pages are built, since
    // updateCommands goes through the HeaderFooterTools actions.
    connect(qApp, &QApplication::focusChanged, this, &TPageSetupDlg::updateCommands);
    connect(PageControl, &QTabWidget::currentChanged, this, &TPageSetupDlg::updateCommands);
}

TPageSetupDlg::~TPageSetupDlg()
{
    // The focus moves while the widgets go; none of that may reach the dialog half gone.
    disconnect(qApp, nullptr, this, nullptr);
    // The boxes are deleted by the base class destructor, when this class's members no longer
    // exist. Dropping their connections here keeps a late `entered` from running the lambda that
    // sets m_current.
    for (HeaderFooterPanel *panel : {Header, Footer}) {
        for (HeaderFooterBox *box : panel->Boxes())
            box->disconnect(this);
    }
}

void TPageSetupDlg::buildMarginsPage(QWidget *page)
{
    CBUnits = new QComboBox(page);
    CBUnits->setObjectName(QStringLiteral("CBUnits"));
    CBUnits->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("Inch"),
                       QStringLiteral("mils")});
    // Makes one distance field that takes 0 to 10000 with up to three decimals. The C locale fixes
    // the decimal point as "." whatever the user's locale, and the standard notation keeps out
    // input such as "1e3". An empty field can still occur; readMargins deals with it.
    auto field = [page](const char *name) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QLatin1StringView(name));
        auto *validator = new QDoubleValidator(0, 10000, 3, edit);
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
        return edit;
    };
    EditTop = field("EditTop");
    EditHeader = field("EditHeader");
    EditFooter = field("EditFooter");
    EditBottom = field("EditBottom");
    EditLeft = field("EditLeft");
    EditGutter = field("EditGutter");
    EditRight = field("EditRight");

    PrintFontButton = new QPushButton(QStringLiteral("Print Font"), page);
    PrintFontButton->setToolTip(QStringLiteral("Font"));
    PrintFont = new QLabel(page);
    PrintFont->setObjectName(QStringLiteral("PrintFont"));
    PrintFont->setAlignment(Qt::AlignCenter);
    // A label paints no background of its own by default; without this the white set in the
    // palette below would not show.
    PrintFont->setAutoFillBackground(true);
    QPalette white = PrintFont->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    PrintFont->setPalette(white);
    PrintFont->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PrintFont->setMinimumHeight(Scaled(44, this));
    // The caption contains a font's name, which must be shown literally and not be taken for rich
    // text.
    PrintFont->setTextFormat(Qt::PlainText);
    connect(PrintFontButton, &QPushButton::clicked, this, &TPageSetupDlg::choosePrintFont);

    CBMirrorMargins = new QCheckBox(QStringLiteral("Mirror margins"), page);
    CBLineNumbers = new QCheckBox(QStringLiteral("Line numbers"), page);
    CBLineNumbersInMargin = new QCheckBox(QStringLiteral("Print line numbers in margin"), page);
    CBHighlight = new QCheckBox(QStringLiteral("Syntax print"), page);
    CBColors = new QCheckBox(QStringLiteral("Use colors"), page);
    CBWrap = new QCheckBox(QStringLiteral("Wrap lines"), page);

    auto *fields = new QGridLayout;
    // Places a caption and its field side by side, so each pair takes two grid columns: pairs
    // start at column 0 or 2.
    auto addField = [fields, page](int row, int column, const char *label, QWidget *edit) {
        auto *caption = new QLabel(QLatin1StringView(label), page);
        caption->setBuddy(edit);
        fields->addWidget(caption, row, column);
        fields->addWidget(edit, row, column + 1);
    };
    addField(0, 0, "Units", CBUnits);
    addField(1, 0, "Top", EditTop);
    addField(2, 0, "Header", EditHeader);
    addField(3, 0, "Footer", EditFooter);
    addField(4, 0, "Bottom", EditBottom);
    addField(1, 2, "Left", EditLeft);
    addField(2, 2, "Gutter", EditGutter);
    addField(3, 2, "Right", EditRight);
    fields->addWidget(PrintFontButton, 5, 0, 1, 2);
    fields->addWidget(PrintFont, 6, 0, 1, 4);
    // Row 7 is empty and takes the spare height, which keeps the fields together at the top.
    fields->setRowStretch(7, 1);
    auto *options = new QVBoxLayout;
    for (QCheckBox *box :
         {CBMirrorMargins, CBLineNumbers, CBLineNumbersInMargin, CBHighlight, CBColors, CBWrap})
        options->addWidget(box);
    options->addStretch(1);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(fields, 1);
    layout->addSpacing(Scaled(8, this));
    layout->addLayout(options);

    // Connected after addItems, because adding the first entry changes the current index from -1
    // to 0 and would already call unitsChanged.
    connect(CBUnits, &QComboBox::currentIndexChanged, this, &TPageSetupDlg::unitsChanged);
}

// Builds the tool bar and the two panels. The command handlers look up m_current when they are
// triggered, so the connections can be made before the boxes exist and need no change when another
// box is entered.
void TPageSetupDlg::buildHeaderFooterPage(QWidget *page)
{
    HeaderFooterTools = new QToolBar(page);
    HeaderFooterTools->setIconSize(QSize(16, 16));
    auto command = [this](const char *icon, const char *hint) {
        QAction *action = HeaderFooterTools->addAction(printIcon(icon), QLatin1StringView(hint));
        action->setToolTip(QLatin1StringView(hint));
        return action;
    };
    PageNumberCmd = command("pagenum", "Page number");
    PageCountCmd = command("pagecount", "Num. pages");
    TimeCmd = command("time", "Time");
    DateCmd = command("date", "Date");
    TitleCmd = command("title", "Title");
    HeaderFooterTools->addSeparator();
    FontCmd = command("font", "Font");
    HeaderFooterTools->addSeparator();
    BoldCmd = command("bold", "Bold");
    ItalicCmd = command("italic", "Italic");
    UnderlineCmd = command("underline", "Underline");
    // The buttons must leave the keyboard focus in the box they work on.
    for (QWidget *child : HeaderFooterTools->findChildren<QWidget *>())
        child->setFocusPolicy(Qt::NoFocus);

    // The text is what the command inserts into the current box, as it stands here.
    const std::pair<QAction *, const char *> fields[] = {{PageNumberCmd, "$PAGENUM$"},
                                                         {PageCountCmd, "$PAGECOUNT$"},
                                                         {TimeCmd, "$TIME$"},
                                                         {DateCmd, "$DATE$"},
                                                         {TitleCmd, "$TITLE$"}};
    for (const auto &[action, text] : fields) {
        const QString field = QLatin1StringView(text);
        connect(action, &QAction::triggered, this, [this, field] {
            if (m_current)
                m_current->InsertField(field);
        });
    }
    connect(FontCmd, &QAction::triggered, this, &TPageSetupDlg::chooseLineFont);
    const std::pair<QAction *, HeaderFooterBox::Style> styles[] = {
        {BoldCmd, HeaderFooterBox::Style::Bold},
        {ItalicCmd, HeaderFooterBox::Style::Italic},
        {UnderlineCmd, HeaderFooterBox::Style::Underline}};
    for (const auto &[action, style] : styles) {
        // The init capture copies the value: a C++17 lambda cannot capture a structured binding by
        // name.
        connect(action, &QAction::triggered, this, [this, style = style] {
            if (m_current)
                m_current->ToggleCaretLineStyle(style);
        });
    }

    Header = new HeaderFooterPanel(true, Choosers, page);
    Footer = new HeaderFooterPanel(false, Choosers, page);
    for (HeaderFooterPanel *panel : {Header, Footer}) {
        for (HeaderFooterBox *box : panel->Boxes()) {
            // m_current stays on this box after the focus has left it, so a chooser can hand its
            // result back to the box; whether the commands are enabled is decided separately in
            // updateCommands.
            connect(box, &HeaderFooterBox::entered, this, [this, box] {
                m_current = box;
                updateCommands();
            });
        }
    }
    auto *headerGroup = new QGroupBox(QStringLiteral("Header"), page);
    (new QVBoxLayout(headerGroup))->addWidget(Header);
    auto *footerGroup = new QGroupBox(QStringLiteral("Footer"), page);
    (new QVBoxLayout(footerGroup))->addWidget(Footer);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(HeaderFooterTools);
    layout->addWidget(headerGroup, 1);
    layout->addWidget(footerGroup, 1);
}

// The order must match kDistances; m_shownDistances is filled in the same order.
QList<QLineEdit *> TPageSetupDlg::distanceFields() const
{
    return {EditTop, EditHeader, EditFooter, EditBottom, EditLeft, EditGutter, EditRight};
}

// Shows the distances in the unit the margins name and records each text exactly as set, for
// readMargins to compare with.
void TPageSetupDlg::showMargins(const PrintMargins &margins)
{
    {
        // When the index changes, the signal would call unitsChanged, which reads the fields
        // before they are refilled. Loading settings after a cancelled edit would then put the old
        // typed distances into them.
        const QSignalBlocker quiet(CBUnits);
        CBUnits->setCurrentIndex(unitIndex(margins.Unit));
    }
    const QList<QLineEdit *> fields = distanceFields();
    m_shownDistances.clear();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        m_shownDistances << distanceText(FromMillimeters(margins.*kDistances[i], margins.Unit));
        fields[i]->setText(m_shownDistances.last());
    }
}

// Converts the typed distances to millimetres. `margins.Unit` must still be the unit the fields
// are shown in. Example for the untouched fields: 10 mm shows as "0.394" in inches, and reading
// that back would give 10.0076 mm, so each change of unit would shift the margin a little.
void TPageSetupDlg::readMargins(PrintMargins &margins) const
{
    const QList<QLineEdit *> fields = distanceFields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A field left as shown keeps the exact distance, not its rounded text.
        if (i < m_shownDistances.size() && fields[i]->text() == m_shownDistances[i])
            continue;
        bool ok = false;
        const double value = QLocale::c().toDouble(fields[i]->text().trimmed(), &ok);
        // Text that is empty, not a number, infinite or negative leaves the stored distance as it
        // was.
        if (ok && std::isfinite(value) && value >= 0)
            margins.*kDistances[i] = ToMillimeters(value, margins.Unit);
    }
}

// Rereads the fields in the old unit before switching to the new one. With the order reversed, a
// typed 10 meant as millimetres would be read as 10 inches, which is 254 mm.
void TPageSetupDlg::unitsChanged(int index)
{
    // There are no settings to convert before the first LoadPageSetup, and the combo box reports
    // -1 when no entry is current.
    if (!m_component || index < 0 || index >= 4)
        return;
    readMargins(m_component->Margins);
    m_component->Margins.Unit = kUnits[index];
    showMargins(m_component->Margins);
}

// The label's font is the only place the chosen print font is kept: ChosenPrintFont,
// choosePrintFont and StorePageSetup read it back from there.
void TPageSetupDlg::showPrintFont(const QFont &font)
{
    PrintFont->setFont(font);
    PrintFont->setText(FontCaption(font));
}

QFont TPageSetupDlg::ChosenPrintFont() const
{
    return PrintFont->font();
}

void TPageSetupDlg::choosePrintFont()
{
    // Choosers is public and replaceable; calling an empty std::function would throw.
    if (!Choosers.Font)
        return;
    if (const std::optional<QFont> font = Choosers.Font(PrintFont->font(), this))
        showPrintFont(*font);
}

void TPageSetupDlg::chooseLineFont()
{
    if (!m_current || !Choosers.Font)
        return;
    // Remembers the box, because m_current may change while the chooser is open and the font
    // belongs to the line it was asked for.
    HeaderFooterBox *box = m_current;
    if (const std::optional<QFont> font = Choosers.Font(box->CaretLineFont(), this))
        box->SetCaretLineFont(*font);
    // Done after a cancel as well: the tool bar commands are enabled only while the current box
    // has the focus.
    box->setFocus(Qt::OtherFocusReason);
}

void TPageSetupDlg::updateCommands()
{
    const bool enabled = m_current && m_current->hasFocus();
    for (QAction *action : HeaderFooterTools->actions())
        action->setEnabled(enabled);
}

// Keeps the address of `component`, not a copy, so the settings must stay alive as long as the
// user can change the unit.
void TPageSetupDlg::LoadPageSetup(PrintSettings &component)
{
    m_component = &component;
    showMargins(component.Margins);
    CBMirrorMargins->setChecked(component.Margins.MirrorMargins);
    CBLineNumbers->setChecked(component.LineNumbers);
    CBLineNumbersInMargin->setChecked(component.LineNumbersInMargin);
    CBHighlight->setChecked(component.Highlight);
    CBColors->setChecked(component.Colors);
    CBWrap->setChecked(component.Wrap);
    showPrintFont(ToQFont(component.Font));
    Header->Load(component.Header);
    Footer->Load(component.Footer);
    // This chooses the box without focusing it, so the commands stay disabled until the box really
    // has the focus.
    m_current = Header->LeftBox;
    updateCommands();
}

// Expects the settings the dialog was loaded from: untouched distances are not written, so a
// different object would keep its own values there.
void TPageSetupDlg::StorePageSetup(PrintSettings &component)
{
    // The unit is set before readMargins, which converts with it. The lower bound of 0 covers a
    // combo box without a current entry, whose index is -1.
    component.Margins.Unit = kUnits[std::max(0, CBUnits->currentIndex())];
    readMargins(component.Margins);
    component.Margins.MirrorMargins = CBMirrorMargins->isChecked();
    component.LineNumbers = CBLineNumbers->isChecked();
    component.LineNumbersInMargin = CBLineNumbersInMargin->isChecked();
    component.Highlight = CBHighlight->isChecked();
    component.Colors = CBColors->isChecked();
    component.Wrap = CBWrap->isChecked();
    component.Font = WithQFont(component.Font, PrintFont->font());
    Header->Store(component.Header);
    Footer->Store(component.Footer);
}

} // namespace Quilor
