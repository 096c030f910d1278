/*
 * Maps picture numbers and kinds to resource paths. Main-list numbers are checked against one
 * sorted list, the other sets against a fixed range or a switch. An unknown value gives an empty
 * path, which callers can test for, as the conversion of image tags does.
 */
#include "shell/pictures.h"

#include <algorithm>

namespace Quilor {

namespace {

// Every index that some caption, menu, action, grid row or options item refers to.
const QList<int> &indices()
{
    // Built on first use and shared afterwards. The numbers 3, 77, 78 and 81 to 85 have no
    // picture. Add a new index once: PictureIndices returns this list as it is, duplicates
    // included.
    static const QList<int> list = [] {
        QList<int> all{0, 1, 2, 19, 20, 26, 40, 43, 70, 72, 75, 76, 79, 80};
        for (int i = 4; i <= 18; ++i)
            all << i;
        for (int i = 21; i <= 25; ++i)
            all << i;
        for (int i = 27; i <= 39; ++i)
            all << i;
        for (int i = 41; i <= 42; ++i)
            all << i;
        for (int i = 44; i <= 69; ++i)
            all << i;
        all << 71 << 73 << 74 << 94;
        for (int i = 86; i <= 93; ++i)
            all << i;
        // PicturePath uses a binary search, which needs ascending order; the groups above are
        // appended out of order.
        std::sort(all.begin(), all.end());
        return all;
    }();
    return list;
}

} // namespace

QString PicturePath(int index)
{
    if (!std::binary_search(indices().begin(), indices().end(), index))
        return {};
    // Padded to two digits: picture 7 is "07.svg".
    return QStringLiteral(":/icons/main/%1.svg").arg(index, 2, 10, QChar(u'0'));
}

QList<int> PictureIndices()
{
    return indices();
}

QString MessagePicturePath(MsgKind kind)
{
    // The names stand in the order of the MsgKind values, which index this array.
    static const char *const names[] = {"warning", "error", "information", "confirmation"};
    const int index = int(kind);
    if (index < 0 || index > 3)
        return {};
    return QStringLiteral(":/icons/message/%1.svg").arg(QLatin1StringView(names[index]));
}

QString BookmarkPicturePath(int number)
{
    if (number < 0 || number > 9)
        return {};
    return QStringLiteral(":/icons/bookmark/%1.svg").arg(number);
}

QString ClassPicturePath(int index)
{
    if (index < 0 || index > 3)
        return {};
    return QStringLiteral(":/icons/class/%1.svg").arg(index);
}

QString CommandPicturePath(CommandPicture picture)
{
    switch (picture) {
    case CommandPicture::RunSimulator:
        return QStringLiteral(":/icons/command/runsimulator.svg");
    case CommandPicture::Stop:
        return QStringLiteral(":/icons/command/stop.svg");
    case CommandPicture::ProgramDevice:
        return QStringLiteral(":/icons/command/programdevice.svg");
    case CommandPicture::SerialMonitor:
        return QStringLiteral(":/icons/command/serialmonitor.svg");
    }
    return {};
}

} // namespace Quilor
