/*
 * Declares a dialog that edits its own copy of the gutter options: Load fills it, Gutter() returns
 * the result, and the accessors expose its controls.
 */
#pragma once

#include "tools/editoroptions.h"

#include <QDialog>
#include <QFontDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace Quilor {

class ColorChooser;

// "Gutter Settings": font, colour, digits and numbering of the gutter, with a preview.
class TGutAtr : public QDialog
{
    Q_OBJECT

public:
    explicit TGutAtr(QWidget *parent = nullptr);

    // Replaces the whole state, dropping edits made since the last call.
    void Load(const GutterOptions &gutter);
    // Built anew on each call from m_gutter and the controls, whether or not the dialog was
    // accepted.
    GutterOptions Gutter() const;

    QPushButton *FontButton() const { return m_fontButton; }
    QToolButton *ColorButton() const { return m_colorButton; }
    ColorChooser *Chooser() const { return m_chooser; }
    // The font dialog while it is open, else null.
    QFontDialog *FontDialog() const { return m_fontDialog; }
    QLabel *Preview() const { return m_preview; }
    QCheckBox *ShowLineNumbers() const { return m_showLineNumbers; }
    QCheckBox *LeadingZeros() const { return m_leadingZeros; }
    QCheckBox *ZeroStart() const { return m_zeroStart; }
    QSpinBox *Digits() const { return m_digits; }
    QPushButton *OkButton() const { return m_ok; }

private:
    void chooseFont();
    void showLook();

    // Current for the font and colour only; the numbering fields and digit count stay as loaded,
    // so read those through Gutter().
    GutterOptions m_gutter;
    QPushButton *m_fontButton;
    QToolButton *m_colorButton;
    ColorChooser *m_chooser;
    // The font dialog deletes itself on closing, and QPointer then turns null by itself.
    QPointer<QFontDialog> m_fontDialog;
    QLabel *m_preview;
    QCheckBox *m_showLineNumbers;
    QCheckBox *m_leadingZeros;
    QCheckBox *m_zeroStart;
    QSpinBox *m_digits;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace Quilor
