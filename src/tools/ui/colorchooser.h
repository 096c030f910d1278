#pragma once

#include <QColorDialog>
#include <QFrame>
#include <QPointer>

#include <array>
#include <optional>

class QToolButton;
class QPushButton;

namespace Quilor {

// The colour chooser of the editor options: a popup of 40 swatches with an optional full-width
// first entry that stands for no colour ("Transparent", "Automatic") and a full-width last entry
// that opens a spectrum chooser at the same place ("More Colors...").
class ColorChooser : public QFrame
{
    Q_OBJECT

public:
    static constexpr int SwatchCount = 40;
    // The swatches' colours, as colour integers, in their order.
    static const std::array<int, SwatchCount> &Palette();

    explicit ColorChooser(QWidget *parent = nullptr);

    // Opens with its top left corner at `globalTopLeft` and `current` marked. An empty `noneText`
    // leaves the first entry out.
    void Popup(QPoint globalTopLeft, std::optional<int> current, const QString &noneText,
               const QString &moreText = QStringLiteral("More Colors..."));

    QToolButton *Swatch(int index) const { return m_swatches[index]; }
    QPushButton *NoneEntry() const { return m_none; }
    QPushButton *MoreEntry() const { return m_more; }
    // The spectrum chooser while it is open, else null.
    QColorDialog *Spectrum() const { return m_spectrum; }

signals:
    // A swatch or a spectrum colour; none for the first entry.
    void chosen(std::optional<int> colour);

private:
    void choose(std::optional<int> colour);
    void openSpectrum();

    std::array<QToolButton *, SwatchCount> m_swatches{};
    QPushButton *m_none;
    QPushButton *m_more;
    QPointer<QColorDialog> m_spectrum;
    std::optional<int> m_current;
    QPoint m_place;
};

} // namespace Quilor
