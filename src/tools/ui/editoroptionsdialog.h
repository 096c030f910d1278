#pragma once

#include "editor/ui/highlighters.h"
#include "tools/editoroptions.h"
#include "tools/sampletoken.h"
#include "tools/ui/optionstree.h"

#include <QDialog>

class QHelpEvent;
class QMenu;
class QTabWidget;

namespace Quilor {

class ColorChooser;
class EditControl;
class TGutAtr;
class THlAtr;

// The background colours of marked lines ("JumpToLineColor", "ErrorLineColor",
// "WarningLineColor").
struct EditorLineColors
{
    int jumpToLine = ColorValue(235, 255, 215);
    int errorLine = ColorValue(255, 225, 225);
    int warningLine = ColorValue(255, 241, 191);
    friend bool operator==(const EditorLineColors &, const EditorLineColors &) = default;
};

// "Editor Options": the options tree beside a C and an assembler sample. Everything it edits is a
// private copy, the highlighter attributes too, until the caller takes it after OK; the samples
// show every change at once.
class TEditSetForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEditSetForm(QWidget *parent = nullptr);

    // Copies what the dialog edits; done before each showing.
    void Load(const EditorOptions &options, const HighlighterSettings &highlighters,
              const EditorLineColors &lineColors);
    EditorOptions Options() const { return m_options; }
    bool HighlightInlineAsm() const { return m_inlineAsm; }
    EditorLineColors LineColors() const { return m_lineColors; }
    // Gives the lists the looks the dialog holds.
    void StoreHighlighters(const HighlighterSettings &highlighters) const;

    OptionsTree *Tree() const { return m_tree; }
    QTabWidget *SamplePages() const { return m_pages; }
    EditControl *CSample() const { return m_cSample; }
    EditControl *AsmSample() const { return m_asmSample; }
    ColorChooser *Chooser() const { return m_chooser; }
    QMenu *CaretMenu() const { return m_caretMenu; }
    THlAtr *AttributeDialog() const { return m_hlAtr; }
    TGutAtr *GutterDialog() const { return m_gutAtr; }
    const HighlightAttributes &Attributes(HighlightLanguage language) const;

    // The texts of the samples.
    static QString CSampleText();
    static QString AsmSampleText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HighlightAttributes &attributes(HighlightLanguage language) const;
    void setCHighlighter();
    void applyToSamples();
    void showValues();
    void showColors();
    std::optional<int> colorOf(ColorItem which) const;
    void setColor(ColorItem which, std::optional<int> colour);
    void optionsToggled();
    void chooseCaret(bool overwrite, QPoint globalPos);
    // Shows the widget's tooltip (a tree item's over the tree) for the dialog's duration; false
    // when it has none.
    bool showToolTip(QWidget *widget, const QHelpEvent &help);
    void sampleRightClick(EditControl *sample, QPoint inViewport);
    void editGutter(EditControl *sample);
    void editAttribute(EditControl *sample, QPoint inTextArea);

    HighlightAttributes *m_c;
    HighlightAttributes *m_asm;
    HighlightAttributes *m_marker;
    EditorOptions m_options;
    bool m_inlineAsm = true;
    EditorLineColors m_lineColors;
    int m_gutterOffset = 14;
    bool m_loading = false;
    ColorItem m_choosing = ColorItem::Background;
    QList<AttributeRef> m_attributeTargets;

    OptionsTree *m_tree;
    QTabWidget *m_pages;
    EditControl *m_cSample;
    EditControl *m_asmSample;
    ColorChooser *m_chooser;
    QMenu *m_caretMenu;
    THlAtr *m_hlAtr;
    TGutAtr *m_gutAtr;
};

// Options → Editor: shows the dialog (made once as a child of `parent` and reused) on copies of
// the arguments. On OK they take the dialog's settings, the attribute lists of `highlighters`
// included, and true is returned; on Cancel nothing changes.
bool RunEditorOptionsDialog(QWidget *parent, EditorOptions &options,
                            HighlighterSettings &highlighters, EditorLineColors &lineColors);

} // namespace Quilor
