#pragma once

#include "shell/pictures.h"

#include <QIcon>
#include <QPixmap>

namespace Quilor {

// Picture `index` of the main image list as an icon; a null icon when the index has none.
QIcon PictureIcon(int index);
// The message box picture of a kind.
QIcon MessageIcon(MsgKind kind);
// Bookmark picture 0 to 9 of the editor gutter.
QIcon BookmarkIcon(int number);
// Symbol browser picture 0 to 3.
QIcon ClassIcon(int index);
QIcon CommandIcon(CommandPicture picture);

} // namespace Quilor
