#pragma once

#include "linescanner.h"

namespace Quilor {

// Scans AVR C one line at a time. The caller hands over the line (without its line end) and the
// range state left by the line before, pulls tokens until atEnd(), and keeps rangeState() for the
// next line. The text is read in place and must outlive the scan of the line.
class AvrCScanner : public LineScanner<AvrCScanner>
{
public:
    enum Kind : quint8
    {
        Space,
        Comment,
        Preprocessor,
        Identifier,
        Keyword,
        Illegal,
        Number,
        Hex,
        Octal,
        Float,
        Binary,
        String,
        Char,
        Symbol,
        EndOfLine,
    };

    // Range states carried from line to line.
    enum Range : int
    {
        RangeNone = 0,
        RangeComment = 1,
        RangeDirectiveComment = 7, // a block comment opened on a preprocessor line
        RangeString = 10,          // a string continued by a final backslash
        RangeDirective = 11,       // preprocessor text continues
    };

    // Starts a line and scans its first token.
    void startLine(const char *text, int length, int rangeState);
    void next();
    bool atEnd() const { return m_kind == EndOfLine; }
    Kind kind() const { return m_kind; }
    int attribute() const;

    static bool isKeyword(const char *word, int length);
    static const char *kindName(Kind kind);

private:
    void scanToken();
    void blockComment();
    void stringRest();
    void charLiteral();
    void directiveRest();
    void number();
    void identifier();
    void symbol();

    Kind m_kind = EndOfLine;
    // The next comment token starts at its "/*", whose '*' must not close it.
    bool m_commentOpens = false;
};

} // namespace Quilor
