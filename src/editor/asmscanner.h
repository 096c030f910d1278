#pragma once

#include "linescanner.h"

namespace Quilor {

// Scans AVR assembler one line at a time, with the same protocol as AvrCScanner: the line
// without its line end and the range state before it in, tokens out until atEnd(), and the
// range state after the line.
class AsmScanner : public LineScanner<AsmScanner>
{
public:
    enum Kind : quint8
    {
        Space,
        Comment,
        Preprocessor,
        Directive,
        Identifier,
        Unknown, // a character no rule takes, painted as an identifier
        Instruction,
        Register,
        IoRegister,
        Number,
        Hex,
        Binary,
        String,
        Symbol,
        EndOfLine,
    };

    enum Range : int
    {
        RangeNone = 0,
        RangeComment = 1,
        RangeDirectiveComment = 2, // a comment starts here inside a preprocessor line
        RangeDirective = 4,        // preprocessor line continued by a final backslash
    };

    void startLine(const char *text, int length, int rangeState);
    void next();
    bool atEnd() const { return m_kind == EndOfLine; }
    Kind kind() const { return m_kind; }
    int attribute() const { return m_attribute; }

    // The kind a word gets: instruction, register, I/O register or identifier.
    static Kind wordKind(const char *word, int length);
    // The three word lists as split when the scanner tables are built.
    static QList<QByteArray> instructions();
    static QList<QByteArray> registers();
    static QList<QByteArray> ioRegisters();
    static const char *kindName(Kind kind);

private:
    void scanToken();
    void setKind(Kind kind);
    void blockComment();
    void quoted(char quote);
    void directiveRest();
    void number();

    Kind m_kind = EndOfLine;
    int m_attribute = 0;
    // Kind and attribute of the token before, for a label's colon.
    Kind m_lastKind = EndOfLine;
    int m_lastAttribute = 0;
};

} // namespace Quilor
