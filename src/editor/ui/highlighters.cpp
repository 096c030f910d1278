/*
 * Picks a lexer by testing the file name's extension in turn; the first match decides. The AVR
 * lexers receive the shared attribute lists from the settings, while XML files get a plain library
 * lexer.
 */
#include "highlighters.h"
#include "avrlexer.h"
#include "shell/filenames.h"

#include <Qsci/qscilexerxml.h>

namespace Quilor {

QsciLexer *CreateHighlighter(const QString &fileName, const HighlighterSettings &settings,
                             QObject *parent)
{
    if (HasExtension(fileName, u".c") || HasExtension(fileName, u".h")) {
        // Only C files consult this setting; assembler files ignore it.
        const auto mode =
            settings.highlightInlineAsm ? AvrLexer::Mode::CWithAssembler : AvrLexer::Mode::C;
        return new AvrLexer(mode, settings.avrC, settings.avrAsm, settings.marker, parent);
    }
    if (HasExtension(fileName, u".s"))
        return new AvrLexer(AvrLexer::Mode::Assembler, settings.avrC, settings.avrAsm,
                            settings.marker, parent);
    if (HasExtension(fileName, u".xml") || HasExtension(fileName, u".qlr"))
        return new QsciLexerXML(parent);
    return nullptr;
}

} // namespace Quilor
