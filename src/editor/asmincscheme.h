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
    // The same, handing each token to `sink(const Token &)` in line order instead of keeping it.
    template <typename Sink> int scanLine(const char *text, int length, int state, Sink &&sink);

private:
    // The markers of one line, searched in its raw text.
    class MarkerSearch
    {
    public:
        MarkerSearch(const char *text, int length) : m_text(text), m_length(length) {}
        // [start, end) of the first end match (inside an assembler part) or start match (outside)
        // at or after `from`; false when there is none.
        bool find(bool insideAsm, int from, int &start, int &end) const;

    private:
        // The end of the match that begins with the "asm" or the quote at `at`, or -1.
        int startMatchEnd(int at) const;
        int endMatchEnd(int at) const;
        // The first position at or after `at` that is not `c`.
        int skip(int at, char c) const;

        const char *m_text;
        int m_length;
    };

    AvrCScanner m_c;
    AsmScanner m_asm;
};

template <typename Sink>
int AsmInCScheme::scanLine(const char *text, int length, int state, Sink &&sink)
{
    int c = cState(state);
    int a = asmState(state);
    bool inAsm = insideAsm(state);
    int pos = 0;
    const MarkerSearch markers(text, length);
    for (;;) {
        int ms = length, me = length;
        const bool found = markers.find(inAsm, pos, ms, me);
        if (!found)
            ms = me = length;
        if (inAsm) {
            for (m_asm.startLine(text + pos, ms - pos, a); !m_asm.atEnd(); m_asm.next())
                sink(Token{pos + m_asm.tokenStart(), m_asm.tokenLength(), AsmPart,
                           quint8(m_asm.kind()), quint8(m_asm.attribute())});
            a = m_asm.rangeState();
        } else {
            for (m_c.startLine(text + pos, ms - pos, c); !m_c.atEnd(); m_c.next())
                sink(Token{pos + m_c.tokenStart(), m_c.tokenLength(), CPart, quint8(m_c.kind()),
                           quint8(m_c.attribute())});
            c = m_c.rangeState();
        }
        if (!found)
            break;
        sink(Token{ms, me - ms, MarkerPart, 0, 0});
        inAsm = !inAsm;
        a = 0; // every assembler part starts afresh
        pos = me;
    }
    return pack(c, a, inAsm);
}

} // namespace Quilor
