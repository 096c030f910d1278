/*
 * Maps picture numbers to icons, either through an installed provider or from the style's standard
 * icons, and maps file extensions to those numbers. The provider is shared by the whole program.
 */
#include "project/ui/mainimages.h"

#include "shell/filenames.h"

#include <QApplication>
#include <QStyle>

namespace Quilor {

namespace {

// Being local to the function, the provider is created on first use, empty until one is set.
MainImageProvider &provider()
{
    static MainImageProvider installed;
    return installed;
}

QIcon standIn(int index)
{
    QStyle *style = QApplication::style();
    switch (index) {
    case 0:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case 1:
    case 26:
        return style->standardIcon(QStyle::SP_DirIcon);
    case 2:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 70:
        return style->standardIcon(QStyle::SP_FileIcon);
    default:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    }
}

} // namespace

QIcon MainImage(int index)
{
    return provider() ? provider()(index) : standIn(index);
}

void SetMainImageProvider(MainImageProvider newProvider)
{
    provider() = std::move(newProvider);
}

int FileImageIndex(const QString &path)
{
    const std::pair<QStringView, int> images[] = {
        {u".c", 4}, {u".h", 5}, {u".s", 6}, {u".qlm", 70}, {u".qlr", 0}};
    // The first matching extension wins, and a path without a listed extension falls through to 8.
    for (const auto &[extension, index] : images) {
        if (HasExtension(path, extension))
            return index;
    }
    return 8;
}

} // namespace Quilor
