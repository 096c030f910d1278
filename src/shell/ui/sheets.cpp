/*
 * Small helpers for building tabbed pages: NewSheet makes a page with a TightLayout, and
 * AddPaddedTab puts a page in a tab widget.
 */
#include "shell/ui/sheets.h"

#include <QString>
#include <QTabBar>
#include <QTabWidget>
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
    // Has no parent yet; insertTab gives it one when the page is added.
    auto *page = new QWidget;
    page->setObjectName(QLatin1StringView(objectName));
    TightLayout(page);
    return page;
}

int AddPaddedTab(QTabWidget &pages, QWidget *page, const QString &caption, int before)
{
    const int index = pages.insertTab(before, page, caption);
    QString spoken = caption.trimmed();
    // A caption " R&&D " is spoken as "R&D"; `index` is insertTab's answer, as `before` may be -1.
    pages.tabBar()->setAccessibleTabName(index,
                                         spoken.replace(QStringLiteral("&&"), QStringLiteral("&")));
    return index;
}

} // namespace Quilor
