/*
 * Edits the editor options, highlighting colours and line colours on private copies, with two
 * sample editors showing the effect. Load() fills the copies and the option tree; signals from the
 * tree and its popups change the copies, and applyToSamples() pushes the options to both samples.
 * A right click in a sample opens the gutter or attribute editor, whose result arrives through its
 * accepted signal. RunEditorOptionsDialog() is the way in and out: it loads the caller's values,
 * runs the dialog and writes back only when it was accepted.
 */
#include "tools/ui/editoroptionsdialog.h"

#include "editor/ui/avrlexer.h"
#include "editor/ui/editcontrol.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"
#include "shell/ui/sheets.h"
#include "tools/ui/colorchooser.h"
#include "tools/ui/gutterattributeeditor.h"
#include "tools/ui/highlightattributeeditor.h"
#include "tools/ui/optionstree.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace Quilor {

namespace {

// The first of four consecutive pictures, one for each caret shape; chooseCaret() adds the shape's
// number.
constexpr int kCaretPictures = 90;
// How long a tooltip of the dialog, its popups included, stays up.
constexpr int kToolTipMilliseconds = 5000;
// Indexed by the numeric value of CaretShape, so the order has to follow that enumeration.
const char *const kCaretNames[] = {"Vertical Line", "Block", "Horizontal Line", "Half Block"};

// Mouse and context menu events of a scroll area arrive at its viewport, so this is the widget
// that eventFilter() compares with.
QWidget *viewportOf(const EditControl *sample)
{
    return static_cast<QAbstractScrollArea *>(sample->TextArea())->viewport();
}

// Works on a copy, so the colours and styles other than the background stay as they were.
HighlightAttribute withBackground(HighlightAttribute a, std::optional<int> background)
{
    a.background = background;
    return a;
}

} // namespace

// Holds comments, preprocessor lines, numbers in several notations (one of them invalid), a
// string, a character and inline assembler, so that there is something of each to right-click on.
QString TEditSetForm::CSampleText()
{
    return QStringList{
        QStringLiteral("/* Right-click on the symbol or word to "),
        QStringLiteral("   change it's highlighting attributes."),
        QStringLiteral("     "),
        QStringLiteral("<- Right-click here to customize the Gutter */"),
        QString(),
        QStringLiteral("#include <string.h>"),
        QStringLiteral("#define PREPROCESSOR 1"),
        QString(),
        QStringLiteral("extern char Decimal[256]; // Line Comment"),
        QStringLiteral("int  Hexadecimal[0x10F0];"),
        QStringLiteral("volatile char Octal[077]; "),
        QStringLiteral("unsigned int Binary[0b10001100];"),
        QStringLiteral("float FloatNumber = 23.4;"),
        QStringLiteral("char InvalidNumber[0877];"),
        QString(),
        QStringLiteral("char function (void)"),
        QStringLiteral("{"),
        QStringLiteral("  char character;"),
        QStringLiteral("  strcpy (Decimal, \"String\");"),
        QStringLiteral("  character = 'K';"),
        QStringLiteral("  character <<= 1;"),
        QStringLiteral("  volatile asm(\" push R26       \");"),
        QStringLiteral("  volatile asm(\" ldi R26, 12    \");"),
        QStringLiteral("  volatile asm(\" out PORTA, R26 \");"),
        QStringLiteral("  volatile asm(\" pop R26        \");"),
        QStringLiteral("  return character;"),
        QStringLiteral("}"),
    }
        .join(u'\n');
}

QString TEditSetForm::AsmSampleText()
{
    return QStringList{
        QStringLiteral("; Right-click on the symbol or word to"),
        QStringLiteral("; change it's highlighting attributes."),
        QString(),
        QStringLiteral(".global GetFlashByte"),
        QString(),
        QStringLiteral(".func GetFlashByte"),
        QStringLiteral("GetFlashByte:"),
        QStringLiteral("  push ZL"),
        QStringLiteral("  push ZH"),
        QStringLiteral("  clr ZL"),
        QStringLiteral("  out RAMPZ, ZL"),
        QStringLiteral("  mov ZL,  r24"),
        QStringLiteral("  mov ZH,  r25"),
        QStringLiteral("  elpm r24, Z"),
        QStringLiteral("  clr r25"),
        QStringLiteral("  pop ZH"),
        QStringLiteral("  pop ZL"),
        QStringLiteral("  ret"),
        QStringLiteral(".endfunc"),
    }
        .join(u'\n');
}

TEditSetForm::TEditSetForm(QWidget *parent)
    : QDialog(parent), m_c(new HighlightAttributes(HighlightLanguage::AvrC, this)),
      m_asm(new HighlightAttributes(HighlightLanguage::AvrAsm, this)),
      m_marker(new HighlightAttributes(HighlightLanguage::Marker, this)),
      m_tree(new OptionsTree(this)), m_pages(new QTabWidget(this)), m_cSample(new EditControl),
      m_asmSample(new EditControl), m_chooser(new ColorChooser(this)), m_caretMenu(new QMenu(this)),
      m_hlAtr(new THlAtr(this)), m_gutAtr(new TGutAtr(this))
{
    setObjectName(QStringLiteral("EditSetForm"));
    setWindowTitle(QStringLiteral("Editor Options"));
    setFixedSize(Scaled(657, this), Scaled(468, this));

    AddPaddedTab(*m_pages, m_cSample, QStringLiteral("  C"));
    AddPaddedTab(*m_pages, m_asmSample, QStringLiteral(" Assembler "));
    m_cSample->setObjectName(QStringLiteral("CSample"));
    m_asmSample->setObjectName(QStringLiteral("AsmSample"));
    m_cSample->SetText(CSampleText());
    m_asmSample->SetText(AsmSampleText());
    // The assembler sample keeps this one highlighter. The C sample gets its own from
    // setCHighlighter(), because its mode depends on the inline assembler switch.
    m_asmSample->SetHighlighter(
        new AvrLexer(AvrLexer::Mode::Assembler, m_c, m_asm, m_marker, m_asmSample));
    for (EditControl *sample : {m_cSample, m_asmSample})
        viewportOf(sample)->installEventFilter(this);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &TEditSetForm::accept);
    connect(cancel, &QPushButton::clicked, this, &TEditSetForm::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *left = new QVBoxLayout;
    left->addWidget(m_tree, 1);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addWidget(m_pages, 1);
    m_tree->setFixedWidth(Scaled(250, this));

    connect(m_tree, &OptionsTree::checkToggled, this, &TEditSetForm::optionsToggled);
    // The chooser's signal carries only a colour, so the item being changed is remembered here
    // until it arrives. Only the active line offers the entry for no colour.
    connect(m_tree, &OptionsTree::colorClicked, this, [this](ColorItem which, QPoint place) {
        m_choosing = which;
        m_chooser->Popup(place, colorOf(which),
                         which == ColorItem::ActiveLine ? QStringLiteral("Transparent")
                                                        : QString());
    });
    // Serves swatches and the spectrum dialog alike. The colour is stored first, since
    // showColors() and applyToSamples() read it back from the stored values.
    connect(m_chooser, &ColorChooser::chosen, this, [this](std::optional<int> colour) {
        setColor(m_choosing, colour);
        QTreeWidgetItem *item = m_tree->ColorItemOf(m_choosing);
        m_tree->setCurrentItem(item->parent());
        showColors();
        applyToSamples();
    });
    connect(m_tree, &OptionsTree::caretClicked, this, &TEditSetForm::chooseCaret);
    connect(m_tree->FontName(), &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        // showValues() changes the box too; without this check, showing the resolved font would
        // overwrite the name the options were loaded with.
        if (m_loading)
            return;
        m_options.font.name = f.family();
        applyToSamples();
    });
    // Connects a number box to one option field. `store` is captured by value because the
    // connection outlives this constructor.
    const auto spin = [this](QSpinBox *box, auto store) {
        connect(box, &QSpinBox::valueChanged, this, [this, store](int value) {
            if (m_loading)
                return;
            store(value);
            applyToSamples();
        });
    };
    spin(m_tree->FontSize(), [this](int v) { m_options.font.size = v; });
    spin(m_tree->LineDistance(), [this](int v) { m_options.extraLineSpacing = v; });
    spin(m_tree->TabSize(), [this](int v) { m_options.tabWidth = v; });

    // Writes the edited look to the targets that editAttribute() collected before it opened the
    // editor; one token may stand for several attributes.
    connect(m_hlAtr, &THlAtr::accepted, this, [this] {
        const HighlightAttribute look = m_hlAtr->Attribute();
        for (const AttributeRef &target : std::as_const(m_attributeTargets))
            attributes(target.language).setAttribute(target.index, look);
    });
    connect(m_gutAtr, &TGutAtr::accepted, this, [this] {
        m_options.gutter = m_gutAtr->Gutter();
        // Accepting the gutter editor moves the offset from the 14 set by Load() to 16, where it
        // stays until the next Load().
        m_gutterOffset = 16;
        applyToSamples();
    });

    // The samples take Escape and Tab for themselves: the dialog sees them first, from whichever
    // of its controls has the focus. Tooltips, in the popups too, stay up for the dialog's own
    // time.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // Gives the dialog a full set of defaults, and the C sample its highlighter, before a caller
    // loads anything.
    Load(EditorOptions{}, HighlighterSettings{}, EditorLineColors{});
}

// Const, yet it returns a list that can be changed: the dialog holds pointers, and only those are
// const here. Marker leaves the switch and shares the final return with values outside the
// enumeration.
HighlightAttributes &TEditSetForm::attributes(HighlightLanguage language) const
{
    switch (language) {
    case HighlightLanguage::AvrC:
        return *m_c;
    case HighlightLanguage::AvrAsm:
        return *m_asm;
    case HighlightLanguage::Marker:
        break;
    }
    return *m_marker;
}

const HighlightAttributes &TEditSetForm::Attributes(HighlightLanguage language) const
{
    return attributes(language);
}

// Copies everything, so the caller's lists stay untouched while the dialog is open. A null list
// resets the dialog's own one to its defaults, which matters when the form is used again after an
// earlier run.
void TEditSetForm::Load(const EditorOptions &options, const HighlighterSettings &highlighters,
                        const EditorLineColors &lineColors)
{
    const std::pair<HighlightAttributes *, HighlightAttributes *> lists[] = {
        {m_c, highlighters.avrC}, {m_asm, highlighters.avrAsm}, {m_marker, highlighters.marker}};
    for (const auto &[own, given] : lists) {
        if (given)
            own->assign(*given);
        else
            own->resetToDefaults();
    }
    // One background for both languages: the C one.
    m_asm->setAttribute(AsmAttr::Space, withBackground(m_asm->at(AsmAttr::Space),
                                                       m_c->at(AvrCAttr::Space).background));
    m_options = options;
    m_inlineAsm = highlighters.highlightInlineAsm;
    m_lineColors = lineColors;
    m_gutterOffset = 14;
    // The stored values must be complete by now: the highlighter mode comes from m_inlineAsm, and
    // the two calls after it read m_options and the colours.
    setCHighlighter();
    showValues();
    applyToSamples();
}

// The way back for the lists that Load() copied in. Null entries are skipped, so a caller may ask
// for some languages only.
void TEditSetForm::StoreHighlighters(const HighlighterSettings &highlighters) const
{
    if (highlighters.avrC)
        highlighters.avrC->assign(*m_c);
    if (highlighters.avrAsm)
        highlighters.avrAsm->assign(*m_asm);
    if (highlighters.marker)
        highlighters.marker->assign(*m_marker);
}

// Installs a new lexer only when the mode changes. Before the first call the cast finds no
// AvrLexer, so one is installed then as well.
void TEditSetForm::setCHighlighter()
{
    const auto mode = m_inlineAsm ? AvrLexer::Mode::CWithAssembler : AvrLexer::Mode::C;
    if (auto *lexer = qobject_cast<AvrLexer *>(m_cSample->Highlighter());
        lexer && lexer->mode() == mode)
        return;
    m_cSample->SetHighlighter(new AvrLexer(mode, m_c, m_asm, m_marker, m_cSample));
}

// Pushes the whole option set and the gutter offset each time, so callers just change the stored
// values first. Both pages are updated, the hidden one included.
void TEditSetForm::applyToSamples()
{
    for (EditControl *sample : {m_cSample, m_asmSample}) {
        sample->ApplyOptions(m_options);
        sample->SetGutterLeftOffset(m_gutterOffset);
    }
}

void TEditSetForm::showValues()
{
    // Tells the font and number handlers that the changes below come from the stored values and
    // are not to be stored again. It has to be cleared before returning, or later input by the
    // user would be ignored.
    m_loading = true;
    for (int i = 0; i < EditorOptionCount; ++i)
        m_tree->SetChecked(i, m_options.has(EditorOption(i)));
    m_tree->SetChecked(OptionsTree::InlineAsmCheck, m_inlineAsm);
    m_tree->SetCaret(false, m_options.insertCaret);
    m_tree->SetCaret(true, m_options.overwriteCaret);
    // The boxes show the font actually in use, which may differ from the one named in m_options;
    // the options themselves are not changed.
    const QFont font = ResolveEditorFont(m_options.font);
    QFontComboBox *names = m_tree->FontName();
    // A font the list does not hold leaves it without a selection; the font keeps its name.
    names->setCurrentIndex(names->findText(font.family(), Qt::MatchFixedString));
    m_tree->FontSize()->setValue(font.pointSize());
    m_tree->LineDistance()->setValue(m_options.extraLineSpacing);
    m_tree->TabSize()->setValue(m_options.tabWidth);
    m_loading = false;
    showColors();
}

// Reads the colour behind a tree item from wherever it is kept: the C attribute list, the editor
// options or the line colours. The C list alone answers for the background, since Load() and
// setColor() keep the assembler one equal to it.
std::optional<int> TEditSetForm::colorOf(ColorItem which) const
{
    switch (which) {
    case ColorItem::Background:
        return m_c->at(AvrCAttr::Space).background;
    case ColorItem::ActiveLine:
        return m_options.activeLineColor;
    case ColorItem::JumpToLine:
        return m_lineColors.jumpToLine;
    case ColorItem::ErrorLine:
        return m_lineColors.errorLine;
    case ColorItem::WarningLine:
        return m_lineColors.warningLine;
    case ColorItem::SelectedForeground:
        return m_options.selectedForeground;
    case ColorItem::SelectedBackground:
        return m_options.selectedBackground;
    }
    return std::nullopt;
}

void TEditSetForm::setColor(ColorItem which, std::optional<int> colour)
{
    if (!colour && which != ColorItem::ActiveLine)
        return; // only the active line may go without a colour
    // The cases that dereference `colour` rely on the check above; the active line stores it as it
    // is, so none is allowed there.
    switch (which) {
    case ColorItem::Background:
        // Both languages are written together, as in Load(), so switching pages shows one
        // background.
        m_c->setAttribute(AvrCAttr::Space, withBackground(m_c->at(AvrCAttr::Space), colour));
        m_asm->setAttribute(AsmAttr::Space, withBackground(m_asm->at(AsmAttr::Space), colour));
        break;
    case ColorItem::ActiveLine:
        m_options.activeLineColor = colour;
        break;
    case ColorItem::JumpToLine:
        m_lineColors.jumpToLine = *colour;
        break;
    case ColorItem::ErrorLine:
        m_lineColors.errorLine = *colour;
        break;
    case ColorItem::WarningLine:
        m_lineColors.warningLine = *colour;
        break;
    case ColorItem::SelectedForeground:
        m_options.selectedForeground = *colour;
        break;
    case ColorItem::SelectedBackground:
        m_options.selectedBackground = *colour;
        break;
    }
}

void TEditSetForm::showColors()
{
    // The items also need the background colour to be drawn, and white stands in when the
    // attribute has none.
    const int background = colorOf(ColorItem::Background).value_or(ColorValue(255, 255, 255));
    for (ColorItem which :
         {ColorItem::Background, ColorItem::ActiveLine, ColorItem::JumpToLine, ColorItem::ErrorLine,
          ColorItem::WarningLine, ColorItem::SelectedForeground, ColorItem::SelectedBackground})
        m_tree->SetColor(which, colorOf(which), background);
}

// Reads back all switches instead of the one that changed, so the signal needs no argument. The
// inline assembler switch lies outside the option set and may call for another C highlighter.
void TEditSetForm::optionsToggled()
{
    // The tree's switches are the whole option set: whatever else was on goes off.
    EditorOptionSet set;
    for (int i = 0; i < EditorOptionCount; ++i)
        set.set(EditorOption(i), m_tree->IsChecked(i));
    m_options.options = set;
    m_options.otherOptions.clear();
    m_inlineAsm = m_tree->IsChecked(OptionsTree::InlineAsmCheck);
    setCHighlighter();
    applyToSamples();
}

// Offers the four shapes for either the insert or the overwrite caret. The menu is rebuilt on each
// call, which drops the old actions together with the handlers that captured the previous
// `overwrite`.
void TEditSetForm::chooseCaret(bool overwrite, QPoint globalPos)
{
    m_caretMenu->clear();
    const CaretShape current = overwrite ? m_options.overwriteCaret : m_options.insertCaret;
    for (int shape = 0; shape < 4; ++shape) {
        // Picture and name go by the same number: shape 2 uses picture 92 and "Horizontal Line".
        QAction *action = m_caretMenu->addAction(PictureIcon(kCaretPictures + shape),
                                                 QString::fromLatin1(kCaretNames[shape]));
        if (CaretShape(shape) == current)
            m_caretMenu->setDefaultAction(action);
        // `overwrite` and `shape` are captured by value because popup() returns at once and the
        // choice comes later.
        connect(action, &QAction::triggered, this, [this, overwrite, shape] {
            (overwrite ? m_options.overwriteCaret : m_options.insertCaret) = CaretShape(shape);
            m_tree->SetCaret(overwrite, CaretShape(shape));
            applyToSamples();
            static_cast<EditControl *>(m_pages->currentWidget())->TakeFocus();
        });
    }
    m_caretMenu->popup(globalPos);
}

// Sees the events of the dialog's child widgets before they do. Returning true ends an event here;
// whatever is not handled goes on to QDialog and then to the widget.
bool TEditSetForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter also sits on widgets inside the popups and the two attribute editors. Those have
    // a window of their own, so this test leaves their keys alone, and Escape there does not
    // reject the whole dialog.
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
        // A sample would take Tab as text and hold a keyboard user inside it.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // The widget with the focus may be the sample itself or something inside it, so both are
        // tested.
        const bool inSample = m_cSample == widget || m_cSample->isAncestorOf(widget) ||
                              m_asmSample == widget || m_asmSample->isAncestorOf(widget);
        // Shift+Tab arrives as Key_Backtab and moves the focus backwards. With Ctrl held the key
        // is passed on.
        if (tab && inSample && !(key->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab);
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip && widget &&
        showToolTip(widget, *static_cast<QHelpEvent *>(event)))
        return true;
    if (event->type() == QEvent::ContextMenu) {
        for (EditControl *sample : {m_cSample, m_asmSample}) {
            if (watched == viewportOf(sample)) {
                sampleRightClick(sample, static_cast<QContextMenuEvent *>(event)->pos());
                return true; // instead of the control's own menu
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns whether a tooltip was shown, so that an empty text leaves the event to the normal
// handling.
bool TEditSetForm::showToolTip(QWidget *widget, const QHelpEvent &help)
{
    QString text = widget->toolTip();
    QRect area;
    // The tree's tooltips belong to its items, so the text is looked up under the mouse. The
    // item's rectangle makes the tooltip go away once the mouse leaves that row.
    if (widget == m_tree->viewport()) {
        const QTreeWidgetItem *item = m_tree->itemAt(help.pos());
        text = item ? item->toolTip(0) : QString();
        area = item ? m_tree->visualItemRect(item) : QRect();
    }
    if (text.isEmpty())
        return false; // the parent's tooltip, if any
    QToolTip::showText(help.globalPos(), text, widget, area, kToolTipMilliseconds);
    return true;
}

// Splits the sample at the gutter's right edge: with a gutter 30 pixels wide, x = 29 edits the
// gutter and x = 30 the word. The second branch converts from the viewport to the text area, whose
// coordinates editAttribute() works in.
void TEditSetForm::sampleRightClick(EditControl *sample, QPoint inViewport)
{
    if (inViewport.x() < sample->GutterWidth())
        editGutter(sample);
    else
        editAttribute(sample, viewportOf(sample)->mapTo(sample->TextArea(), inViewport));
}

// Both samples share one gutter setting, so `sample` decides only where the editor appears. open()
// returns at once; the result is picked up by the accepted handler in the constructor.
void TEditSetForm::editGutter(EditControl *sample)
{
    m_gutAtr->Load(m_options.gutter);
    m_gutAtr->adjustSize();
    m_gutAtr->move(sample->mapToGlobal(QPoint(sample->GutterWidth() + 16, 64)));
    m_gutAtr->open();
}

void TEditSetForm::editAttribute(EditControl *sample, QPoint inTextArea)
{
    const std::optional<TextPosition> at = sample->PositionAtPixel(inTextArea);
    if (!at)
        return;
    const QString text = sample->Line(at->line);
    const QByteArray line = text.toUtf8();
    // The C page follows m_inlineAsm just as setCHighlighter() does, so the token found here
    // agrees with the colours on screen.
    const SampleLanguage language = sample == m_asmSample ? SampleLanguage::Assembler
                                    : m_inlineAsm         ? SampleLanguage::CWithAssembler
                                                          : SampleLanguage::C;
    // Editor columns count UTF-16 units from 1, while the tokens use UTF-8 byte offsets. In "é =
    // x" a click at column 3 has two characters before it, which take three bytes, so the offset
    // is 3.
    const std::optional<SampleToken> token =
        SampleTokenAt(language, line, sample->LineState(at->line - 1),
                      int(text.left(at->column - 1).toUtf8().size()));
    if (!token)
        return;
    m_attributeTargets = AttributesForToken(*token);
    if (m_attributeTargets.isEmpty())
        return; // white space
    // Shows the look of the token's own attribute, although accepting writes it to all collected
    // targets.
    m_hlAtr->Load(attributes(token->language()).at(token->attribute));

    // The reverse conversion: a token starting at byte 3 of "é = x" has two characters before it
    // and so begins at column 3.
    const int column = int(QString::fromUtf8(line.left(token->start)).size()) + 1;
    const QPoint word =
        sample->TextArea()->mapToGlobal(sample->PositionToPixel({column, at->line}));
    // Places the editor relative to the word's line: for a word at (300, 200) and a line height of
    // 16 the middle is 208, and PlaceAt() gets (304, 232).
    const int lineMiddle = word.y() + sample->LineHeight() / 2;
    m_hlAtr->PlaceAt(word.x() + 4, lineMiddle + 24);
    m_hlAtr->open();
}

// Returns true only after OK; on cancel the caller's three arguments are left as they were, since
// the form worked on copies.
bool RunEditorOptionsDialog(QWidget *parent, EditorOptions &options,
                            HighlighterSettings &highlighters, EditorLineColors &lineColors)
{
    std::unique_ptr<TEditSetForm> owned;
    // A form that is already a direct child of the parent is used again. A new one belongs to its
    // parent and stays for the next call; without a parent, `owned` deletes it on return.
    TEditSetForm *form =
        parent ? parent->findChild<TEditSetForm *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!form) {
        form = new TEditSetForm(parent);
        if (!parent)
            owned.reset(form);
    }
    // Needed on every run, because a form used again still holds the values of the previous one,
    // even if that was cancelled.
    form->Load(options, highlighters, lineColors);
    if (form->exec() != QDialog::Accepted)
        return false;
    options = form->Options();
    highlighters.highlightInlineAsm = form->HighlightInlineAsm();
    lineColors = form->LineColors();
    // Fills the caller's existing lists through their pointers; the pointers themselves do not
    // change.
    form->StoreHighlighters(highlighters);
    return true;
}

} // namespace Quilor
