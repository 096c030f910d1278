#pragma once

#include <QIcon>

#include <functional>

namespace Quilor {

// Picture N of the main image list, as captions ("<IMG src=\"idx:N\">") and menus use it. The
// main window installs the program's icon set; until then stand-in pictures from the style serve.
using MainImageProvider = std::function<QIcon(int index)>;
QIcon MainImage(int index);
void SetMainImageProvider(MainImageProvider provider);

// The picture of a recent-file entry by its extension (ignoring case): ".c" 4, ".h" 5, ".s" 6,
// ".qlm" 70, ".qlr" 0, anything else 8.
int FileImageIndex(const QString &path);

} // namespace Quilor
