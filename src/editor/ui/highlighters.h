#pragma once

#include "editor/highlightattributes.h"

#include <QString>

class QObject;
class QsciLexer;

namespace Quilor {

// The shared attribute lists (owned by the main window) and whether C files show their inline
// assembler highlighted (the "iah" setting).
struct HighlighterSettings
{
    HighlightAttributes *avrC = nullptr;
    HighlightAttributes *avrAsm = nullptr;
    HighlightAttributes *marker = nullptr;
    bool highlightInlineAsm = true;
};

// A new lexer for one editor, chosen by the file name's extension ignoring case: ".c" and ".h"
// C (with inline assembler when the setting is on), ".s" assembler, ".xml" and ".qlr" XML;
// nullptr for anything else. Used both when a file is opened and after Save As.
QsciLexer *CreateHighlighter(const QString &fileName, const HighlighterSettings &settings,
                             QObject *parent);

} // namespace Quilor
