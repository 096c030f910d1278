/*
 * Builds container widgets with a borderless vertical layout; a new page has no parent, so the
 * caller has to place or delete it.
 */
#include "shell/ui/sheets.h"

#include <QVBoxLayout>
#include <QWidget>

namespace Quilor {

QVBoxLayout *TightLayout(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QWidget *NewSheet(const char *objectName)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1StringView(objectName));
    TightLayout(page);
    return page;
}

} // namespace Quilor
