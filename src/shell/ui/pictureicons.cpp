/*
 * Looks up a picture's path by number or kind and returns its icon from one cache shared by all
 * the functions, so a path is turned into a QIcon only once.
 */
#include "shell/ui/pictureicons.h"

#include "shell/pictures.h"

#include <QHash>

namespace Quilor {

namespace {

QIcon cachedIcon(const QString &path)
{
    // Plain shared state without a lock, so calls belong on the GUI thread.
    static QHash<QString, QIcon> cache;
    if (path.isEmpty())
        return {};
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, QIcon(path));
    return *it;
}

} // namespace

QIcon PictureIcon(int index)
{
    return cachedIcon(PicturePath(index));
}

QIcon MessageIcon(MsgKind kind)
{
    return cachedIcon(MessagePicturePath(kind));
}

QIcon BookmarkIcon(int number)
{
    return cachedIcon(BookmarkPicturePath(number));
}

QIcon ClassIcon(int index)
{
    return cachedIcon(ClassPicturePath(index));
}

QIcon CommandIcon(CommandPicture picture)
{
    return cachedIcon(CommandPicturePath(picture));
}

} // namespace Quilor
