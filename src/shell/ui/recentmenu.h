#pragma once

#include <QStringList>

#include <functional>

class QMenu;
class QObject;

namespace Quilor {

// Refills a recent-list menu: one item per path, most recent first, with the path's picture of
// the main image list; choosing an item calls `open` with that path. `context` owns the
// connections.
void FillRecentMenu(QMenu &menu, const QStringList &paths,
                    const std::function<int(const QString &path)> &picture,
                    const std::function<void(const QString &path)> &open, QObject *context);

} // namespace Quilor
