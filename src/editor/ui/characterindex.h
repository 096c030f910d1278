#pragma once

class QsciScintillaBase;

namespace Quilor {

// Makes the control's line character index now, where the next count deep in its text would
// make it: for a text longer than the lines counted from the start. Made once, the control keeps
// it current on every edit.
void MakeCharacterIndex(QsciScintillaBase *control);

} // namespace Quilor
