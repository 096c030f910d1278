/*
 * Splits a line of AVR assembler into tokens, one for each next() call, and carries open comments
 * and continued preprocessor lines to the next line in m_range. startLine() must come first; it
 * resets the state and already scans the first token. next() serves an open range before anything
 * else and otherwise leaves the choice to scanToken(), which branches on the first byte. Words are
 * looked up in a shared table that ignores letter case. The kind of the token before is kept as
 * well, because the dot and colon rules depend on it.
 */
#include "asmscanner.h"
#include "highlightattributes.h"

#include <QByteArray>

#include <array>

namespace Quilor {

using namespace Internal;

namespace {

// The literals join into one string, so each line needs its closing comma: without the one after
// BRIE the list would hold the word BRIEBRLO. The lookup table and instructions() both read this
// text.
const char InstructionText[] =
    "ADC,ADD,ADIW,AND,ANDI,ASR,BCLR,BLD,BRBC,BRBS,BRCC,BRCS,BREAK,BREQ,BRGE,BRHC,BRHS,BRID,BRIE,"
    "BRLO,BRLT,BRMI,BRNE,BRPL,BRSH,BRTC,BRTS,BRVC,BRVS,BSET,BST,CALL,CBI,CBR,CLC,CLH,CLI,CLN,CLR,"
    "CLT,CLV,CLZ,COM,CP,CPC,CPI,CPSE,DEC,EIJMP,ELPM,EOR,FMUL,FMULS,FMULSU,ICALL,IJMP,IN,INC,JMP,"
    "LD,LDD,LDI,LDS,LPM,LSL,LSR,MOV,MOVW,MUL,MULS,MULSU,NEG,NOP,OR,ORI,OUT,POP,PUSH,RCALL,RET,"
    "RETI,RJMP,ROL,ROR,SBC,SBCI,SBI,SBIC,SBIS,SBIW,SBR,SBRC,SBRS,SEC,SEH,SEI,SEN,SER,SES,SET,SEV,"
    "SEZ,SLEEP,SPM,ST,STS,SUB,SUBI,SWAP,TST,WDR,";

const char RegisterText[] =
    "R0,R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11,R12,R13,R14,R15,R16,R17,R18,R19,R20,R21,R22,R23,R24,"
    "R25,R26,R27,R28,R29,R30,R31,XL,XH,X,YL,YH,Y,ZL,ZH,Z,";

const char IoRegisterText[] =
    "ACSR,ADCH,ADCL,ADCSRA,ADMUX,ASSR,DDRA,DDRB,DDRC,DDRD,DDRE,DDRF,DDRG,EEARH,EEARL,EECR,EEDR,"
    "EICRA,EICRB,EIFR,EIMSK,ETIFR,ETIMSK,ICR1H,ICR1L,ICR3H,ICR3L,MCUCR,MCUCSR,OCDR,OCR0,OCR1AH,"
    "OCR1AL,OCR1BH,OCR1BL,OCR1CH,OCR1CL,OCR2,OCR3AH,OCR3AL,OCR3BH,OCR3BL,OCR3CH,OCR3CL,OSCCAL,"
    "PINA,PINB,PINC,PIND,PINE,PINF,PING,PORTA,PORTB,PORTC,PORTD,PORTE,PORTF,PORTG,RAMPZ,SFIOR,"
    "SPCR,SPDR,SPH,SPL,SPMCSR,SPSR,SREG,TCCR0,TCCR1A,TCCR1B,TCCR1C,TCCR2,TCCR3A,TCCR3B,TCCR3C,"
    "TCNT0,TCNT1H,TCNT1L,TCNT2,TCNT3H,TCNT3L,TIFR,TIMSK,TWAR,TWBR,TWCR,TWDR,TWSR,UBRR0H,UBRR0L,"
    "UBRR1H,UBRR1L,UCSR0A,UCSR0B,UCSR0C,UCSR1A,UCSR1B,UCSR1C,UDR0,UDR1,WDTCR,XDIV,XMCRA,XMCRB,";

// A run of separators counts as one, so a trailing comma yields no empty word.
QList<QByteArray> SplitWords(const char *text)
{
    QList<QByteArray> words;
    QByteArray word;
    for (const char *p = text; *p; ++p) {
        if (IsHighlightIdentifierChar(static_cast<unsigned char>(*p))) {
            word += *p;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Hash values: letters 1-26 in either case, digits 27-36, '_' 0.
constexpr std::array<quint8, 256> MakeValues()
{
    // Bytes not set below stay 0, like '_'. The listed names consist of letters and digits, so a
    // word holding a 0 value never matches.
    std::array<quint8, 256> v{};
    for (int c = 'A'; c <= 'Z'; ++c)
        v[c] = quint8(c - 'A' + 1);
    for (int c = 'a'; c <= 'z'; ++c)
        v[c] = quint8(c - 'a' + 1);
    for (int c = '0'; c <= '9'; ++c)
        v[c] = quint8(c - '0' + 27);
    return v;
}

constexpr std::array<quint8, 256> Values = MakeValues();
// Must stay a power of two, since hash() masks with Buckets - 1.
constexpr int Buckets = 1024;

// h := 7h + v over the word, low 10 bits; each bucket's entries ordered by length and compared
// by their values, so letter case does not matter.
struct WordTable
{
    struct Entry
    {
        // Holds hash values, not letters: LD is stored as 12 and 4, and "ld" in the source gives
        // the same two.
        QByteArray values;
        AsmScanner::Kind kind;
    };
    std::array<QList<Entry>, Buckets> buckets;
    int longest = 0;

    // R10 has the values 18, 28 and 27: 7 * 18 + 28 = 154, then 7 * 154 + 27 = 1105, whose low 10
    // bits give bucket 81.
    static unsigned hash(const char *w, int n)
    {
        unsigned h = 0;
        for (int i = 0; i < n; ++i)
            h = 7 * h + Values[static_cast<unsigned char>(w[i])];
        return h & (Buckets - 1);
    }

    void add(const char *text, AsmScanner::Kind kind)
    {
        for (const QByteArray &w : SplitWords(text)) {
            Entry e{QByteArray(w.size(), '\0'), kind};
            for (int i = 0; i < w.size(); ++i)
                e.values[i] = char(Values[static_cast<unsigned char>(w[i])]);
            QList<Entry> &b = buckets[hash(w.constData(), int(w.size()))];
            int at = 0;
            // Stepping past entries of equal length keeps the bucket sorted, which find() needs to
            // stop early, and lets the word added first win over an equal one.
            while (at < b.size() && b[at].values.size() <= e.values.size())
                ++at;
            b.insert(at, e);
            longest = qMax(longest, int(w.size()));
        }
    }

    WordTable()
    {
        add(InstructionText, AsmScanner::Instruction);
        add(RegisterText, AsmScanner::Register);
        add(IoRegisterText, AsmScanner::IoRegister);
    }

    AsmScanner::Kind find(const char *w, int n) const
    {
        // No entry can match a longer word, so it is not even hashed.
        if (n > longest)
            return AsmScanner::Identifier;
        for (const Entry &e : buckets[hash(w, n)]) {
            if (e.values.size() < n)
                continue;
            // The entries only get longer from here on.
            if (e.values.size() > n)
                break;
            // Different words can share a bucket and a length, so each value is compared.
            int i = 0;
            while (i < n && e.values[i] == char(Values[static_cast<unsigned char>(w[i])]))
                ++i;
            if (i == n)
                return e.kind;
        }
        return AsmScanner::Identifier;
    }
};

const WordTable &Words()
{
    // Built on the first call and only read afterwards.
    static const WordTable table;
    return table;
}

enum class Rule : quint8
{
    LineEnd,
    Space,
    Semicolon,
    Slash,
    Quote,
    Hash,
    Dot,
    Colon,
    Less,
    Greater,
    OneSymbol,
    Number,
    Word,
    Unknown,
};

// A byte no mark names is unknown, and so is every byte of a non-ASCII character.
constexpr auto Rules = MakeCharRules<Rule>(Rule::Unknown, Rule::Unknown,
                                           {{";", Rule::Semicolon},
                                            {"/", Rule::Slash},
                                            {"\"'", Rule::Quote},
                                            {"#", Rule::Hash},
                                            {".", Rule::Dot},
                                            {":", Rule::Colon},
                                            {"<", Rule::Less},
                                            {">", Rule::Greater},
                                            {"&()*+-=^{}", Rule::OneSymbol}});

// The attribute of each kind, in the order of AsmScanner::Kind.
constexpr int AttributeByKind[] = {AsmAttr::Space,        AsmAttr::Comment,    AsmAttr::Directive,
                                   AsmAttr::AsmDirective, AsmAttr::Identifier, AsmAttr::Identifier,
                                   AsmAttr::Key,          AsmAttr::Registers,  AsmAttr::Io,
                                   AsmAttr::Number,       AsmAttr::Hex,        AsmAttr::Binary,
                                   AsmAttr::String,       AsmAttr::Symbol,     AsmAttr::Space};
// Catches a kind added without an attribute. The order must be kept by hand, since setKind()
// indexes with the enum value.
static_assert(std::size(AttributeByKind) == AsmScanner::EndOfLine + 1);

} // namespace

void AsmScanner::setKind(Kind kind)
{
    m_kind = kind;
    m_attribute = AttributeByKind[kind];
}

void AsmScanner::startLine(const char *text, int length, int rangeState)
{
    beginLine(text, length, rangeState);
    // next() copies m_kind into m_lastKind, so the first token of the line sees EndOfLine, meaning
    // that nothing stands before it.
    m_kind = EndOfLine;
    m_attribute = AsmAttr::Space;
    m_lastKind = EndOfLine;
    next();
}

void AsmScanner::next()
{
    m_lastKind = m_kind;
    m_lastAttribute = m_attribute;
    m_tokenStart = m_pos;
    // Tested before the range, so an empty line inside a block comment leaves m_range alone and
    // the comment goes on in the next line.
    if (m_pos >= m_length) {
        setKind(EndOfLine);
        return;
    }
    switch (m_range) {
    case RangeComment:
        blockComment();
        return;
    case RangeDirective:
        directiveRest();
        if (m_pos > m_tokenStart)
            return;
        break; // stopped before a comment at once: scan the comment
    default:
        break;
    }
    // RangeDirectiveComment ends here too: scanToken() finds the comment and sets RangeComment
    // itself. Once that comment closes, the rest of the line is scanned as assembler, not as
    // preprocessor text.
    m_range = RangeNone;
    scanToken();
}

void AsmScanner::scanToken()
{
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    switch (Rules[c]) {
    case Rule::LineEnd:
        skipLineEnd();
        setKind(Space);
        return;
    case Rule::Space:
        skipSpaces();
        setKind(Space);
        return;
    case Rule::Semicolon:
        m_pos = m_length;
        setKind(Comment);
        return;
    case Rule::Slash:
        if (at(m_pos + 1) == '/') {
            m_pos = m_length;
            setKind(Comment);
        } else if (at(m_pos + 1) == '*') {
            m_pos += 2;
            m_range = RangeComment;
            setKind(Comment);
        } else {
            ++m_pos;
            setKind(Symbol);
        }
        return;
    case Rule::Quote:
        quoted(char(c));
        return;
    case Rule::Hash: {
        const bool directive = firstOnLine();
        // With the '#' already taken, the token is not empty even when a comment follows directly.
        ++m_pos;
        if (directive)
            directiveRest();
        else
            setKind(Unknown);
        return;
    }
    case Rule::Dot:
        // In ".byte 1" the dot opens the directive ".byte", while in "a.b" it is a symbol. The run
        // goes up to white space and includes colons, so ".L1:" is one token.
        if (m_pos == 0 || m_lastKind == Space) {
            do
                ++m_pos;
            while (m_pos < m_length && !IsSpaceCode(at(m_pos)) && at(m_pos) != '\n' &&
                   at(m_pos) != '\r');
            setKind(Directive);
        } else {
            ++m_pos;
            setKind(Symbol);
        }
        return;
    case Rule::Colon: {
        ++m_pos;
        const unsigned char n = at(m_pos);
        // In "loop: nop" the colon becomes an Identifier like "loop"; in "a:b" it is a Symbol.
        if (m_pos >= m_length || IsSpaceCode(n) || n == '\n' || n == '\r') {
            // A label's colon is painted like the label.
            if (m_lastKind == EndOfLine) {
                // A colon that opens the line has no token to copy from.
                setKind(Symbol);
            } else {
                m_kind = m_lastKind;
                m_attribute = m_lastAttribute;
            }
        } else {
            setKind(Symbol);
        }
        return;
    }
    case Rule::Less:
        ++m_pos;
        // Takes "<=" and "<>" whole, whereas "<<" comes out as two symbols.
        if (at(m_pos) == '=' || at(m_pos) == '>')
            ++m_pos;
        setKind(Symbol);
        return;
    case Rule::Greater:
        ++m_pos;
        if (at(m_pos) == '=')
            ++m_pos;
        setKind(Symbol);
        return;
    case Rule::OneSymbol:
        ++m_pos;
        setKind(Symbol);
        return;
    case Rule::Number:
        number();
        return;
    case Rule::Word: {
        const int start = m_pos;
        while (m_pos < m_length && IsWordChar(at(m_pos)))
            ++m_pos;
        setKind(Words().find(m_text + start, m_pos - start));
        return;
    }
    case Rule::Unknown:
        // Steps by a whole character, so that one of several bytes is not split between tokens.
        m_pos += CharLength(m_text, m_length, m_pos);
        setKind(Unknown);
        return;
    }
}

void AsmScanner::blockComment()
{
    setKind(Comment);
    // When no end is found, m_range stays RangeComment and the next line continues the comment.
    if (closeComment(m_pos))
        m_range = RangeNone;
}

// A backslash escapes nothing here, and an unclosed string ends with the line because no range is
// set. Two quotes alone are an empty string.
void AsmScanner::quoted(char quote)
{
    setKind(String);
    int i = m_pos + 1;
    // Three quotes at the start open the string as one.
    if (i + 1 < m_length && m_text[i] == quote && m_text[i + 1] == quote)
        i += 2;
    while (i < m_length && m_text[i] != quote)
        ++i;
    m_pos = i < m_length ? i + 1 : m_length;
}

// Serves both the text behind a '#' and a continued line. It may stop without moving when a
// comment stands first, and next() checks for that.
void AsmScanner::directiveRest()
{
    setKind(Preprocessor);
    directiveText(RangeDirectiveComment, RangeDirective);
}

// Hex digits and dots are accepted without a prefix, so "12AF" is one Number. The token ends at
// the first other character: "12G" gives "12" and leaves the G.
void AsmScanner::number()
{
    const int start = m_pos;
    Kind kind = Number;
    int i = start;
    for (; i < m_length; ++i) {
        const unsigned char c = at(i);
        if (!(IsHexDigit(c) || c == '.' || c == 'x' || c == 'X'))
            break;
        const bool x = c == 'x' || c == 'X';
        // Once the kind is Hex, 'b' is an ordinary digit and must not be tried as a prefix.
        if (x || ((c == 'b' || c == 'B') && kind != Hex)) {
            const PrefixLetter letter = prefixLetter(start, i);
            if (letter == PrefixLetter::Opens) {
                kind = x ? Hex : Binary;
                continue;
            }
            // A bad prefix letter is taken in and makes the token Unknown; otherwise the letter is
            // left to the next token and the kind stands.
            if (letter == PrefixLetter::TakenBad) {
                ++i;
                kind = Unknown;
            }
            break;
        }
    }
    m_pos = i;
    setKind(kind);
}

// Uses the scanner's own lookup, so "ldi" and "LDI" both give Instruction and an unlisted or empty
// word gives Identifier.
AsmScanner::Kind AsmScanner::wordKind(const char *word, int length)
{
    return Words().find(word, length);
}

// Splits the text anew on each call and keeps its order.
QList<QByteArray> AsmScanner::instructions()
{
    return SplitWords(InstructionText);
}

QList<QByteArray> AsmScanner::registers()
{
    return SplitWords(RegisterText);
}

QList<QByteArray> AsmScanner::ioRegisters()
{
    return SplitWords(IoRegisterText);
}

const char *AsmScanner::kindName(Kind kind)
{
    // Indexed by Kind, so the names must follow the order of the enum.
    static constexpr const char *Names[] = {"space",      "comment", "preprocessor", "directive",
                                            "identifier", "unknown", "instruction",  "register",
                                            "io",         "number",  "hex",          "binary",
                                            "string",     "symbol",  "eol"};
    return Names[kind];
}

} // namespace Quilor
