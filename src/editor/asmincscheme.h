#pragma once

#include "asmscanner.h"
#include "avrcscanner.h"

#include <QList>

namespace Quilor {

// C with inline assembler: the C scanner everywhere except between a start match of
//   asm[ ]*(volatile)*[ ]*[(]+[ ]*"
// and the next end match of
//   "[ ]*[:]*[)]+
// where the assembler scanner runs; the matched texts are markers. Both patterns are searched in
// the raw line, wherever it stands, and an assembler part may span lines.
class AsmInCScheme
{
public:
    enum Part : quint8
    {
        CPart,
        AsmPart,
        MarkerPart,
    };

    struct Token
    {
        int start = 0;
        int length = 0;
        Part part = CPart;
        quint8 kind = 0;      // the scanner's kind; 0 for markers
        quint8 attribute = 0; // index into that part's attribute list
    };

    // The range state of a line packs the C state, the assembler state and whether an
    // assembler part is open at its end.
    static constexpr int InsideAsm = 1 << 16;
    static constexpr int pack(int cState, int asmState, bool insideAsm)
    {
        return (cState & 0xFF) | ((asmState & 0xFF) << 8) | (insideAsm ? InsideAsm : 0);
    }
    static constexpr int cState(int state) { return state & 0xFF; }
    static constexpr int asmState(int state) { return (state >> 8) & 0xFF; }
    static constexpr bool insideAsm(int state) { return (state & InsideAsm) != 0; }

    // The line without its line end; gives the state after it.
    int scanLine(const char *text, int length, int state, QList<Token> &tokens);

private:
    AvrCScanner m_c;
    AsmScanner m_asm;
};

} // namespace Quilor
