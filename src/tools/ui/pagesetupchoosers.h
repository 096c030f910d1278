#pragma once

#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

class QWidget;

namespace Quilor {

// The font and colour dialogs Page Setup opens; nothing when the user cancels. Tests put
// scripted answers in their place.
struct PageSetupChoosers
{
    std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)> Font;
    std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)> Color;

    // The platform's font and colour dialogs.
    static PageSetupChoosers Dialogs();
};

} // namespace Quilor
