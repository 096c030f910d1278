#pragma once

#include "shell/msgkind.h"

#include <QList>
#include <QString>

namespace Quilor {

// The main image list: the pictures that captions, menus, actions and the message grid refer to
// by number. Each is an SVG in the program's resources.
namespace Picture {
// Pictures the actions use.
constexpr int OpenProject = 9;
constexpr int SaveProject = 10;
constexpr int NewProject = 11;
constexpr int SaveProjectAs = 12;
constexpr int CloseProject = 13;
constexpr int NewSource = 14;
constexpr int OpenFile = 15;
constexpr int SaveFile = 16;
constexpr int SaveFileAs = 17;
constexpr int SaveAll = 18;
constexpr int CloseFile = 21;
constexpr int EditCut = 22;
constexpr int EditCopy = 23;
constexpr int EditPaste = 24;
constexpr int EditSelectAll = 25;
constexpr int EditUndo = 27;
constexpr int EditRedo = 28;
constexpr int EditDelete = 41;
constexpr int Find = 42;
constexpr int FindNext = 44;
constexpr int Replace = 45;
constexpr int Compile = 46;
constexpr int Make = 47;
constexpr int Build = 48;
constexpr int Clean = 49;
constexpr int Backup = 50;
constexpr int Restore = 59;
constexpr int PageSetup = 60;
constexpr int PrinterSetup = 61;
constexpr int PrintPreview = 62;
constexpr int Print = 63;
constexpr int Help = 64;
constexpr int About = 65;
constexpr int ColumnMode = 66; // 67 while checked
constexpr int Exit = 68;
constexpr int EditorOptions = 69;
constexpr int KeyboardShortcuts = 71;
constexpr int SpecialChars = 73;
constexpr int SaveLog = 74;
constexpr int Error = 40;
constexpr int Warning = 72;
constexpr int FoundText = 94; // a line that holds the text searched for
} // namespace Picture

// The resource path of picture `index` (":/icons/main/NN.svg"), empty when there is none.
QString PicturePath(int index);
// Every index that has a picture, ascending.
QList<int> PictureIndices();

// The pictures of the message box, 32 x 32.
QString MessagePicturePath(MsgKind kind);
// The bookmark pictures 0 to 9 of the editor gutter.
QString BookmarkPicturePath(int number);
// The symbol browser's pictures: 0 the globals folder, 1 types, 2 functions, 3 variables.
QString ClassPicturePath(int index);

// Pictures of commands the main image list has no number for.
enum class CommandPicture
{
    RunSimulator,
    Stop,
    ProgramDevice,
    SerialMonitor,
};
QString CommandPicturePath(CommandPicture picture);

} // namespace Quilor
