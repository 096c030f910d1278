#include "shell/ui/recentmenu.h"

#include "shell/ui/pictureicons.h"

#include <QAction>
#include <QMenu>

namespace Quilor {

void FillRecentMenu(QMenu &menu, const QStringList &paths,
                    const std::function<int(const QString &path)> &picture,
                    const std::function<void(const QString &path)> &open, QObject *context)
{
    menu.clear();
    for (const QString &path : paths) {
        // Shown as it is: an '&' in a file name is part of the name, not a mnemonic.
        QString text = path;
        QAction *item =
            menu.addAction(PictureIcon(picture(path)), text.replace(u'&', QStringLiteral("&&")));
        QObject::connect(item, &QAction::triggered, context, [open, path] { open(path); });
    }
}

} // namespace Quilor
