/*
 * Fills both choosers with Qt's modal dialogs and turns each dialog's own way of reporting Cancel
 * into an empty optional.
 */
#include "tools/ui/pagesetupchoosers.h"

#include <QColorDialog>
#include <QFontDialog>

namespace Quilor {

PageSetupChoosers PageSetupChoosers::Dialogs()
{
    PageSetupChoosers choosers;
    choosers.Font = [](const QFont &initial, QWidget *parent) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, parent);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    choosers.Color = [](const QColor &initial, QWidget *parent) -> std::optional<QColor> {
        // A cancelled colour dialog has no ok flag; it returns an invalid QColor.
        const QColor color = QColorDialog::getColor(initial, parent);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };
    return choosers;
}

} // namespace Quilor
