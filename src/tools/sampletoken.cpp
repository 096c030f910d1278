/*
 * Finds the token under a byte of a sample line and lists the attributes that a look chosen on it
 * must go to. SampleTokenAt rescans that one line with the scanner of the sample's language and
 * records the part, kind and attribute of the token hit. AttributesForToken then goes by part and
 * kind together, because each scanner has its own set of kinds. Nothing is kept between calls, so
 * the caller supplies the state the line starts in.
 */
#include "tools/sampletoken.h"

namespace Quilor {

namespace {

using L = HighlightLanguage;

AttributeRef c(int index)
{
    return {L::AvrC, index};
}

AttributeRef assembler(int index)
{
    return {L::AvrAsm, index};
}

// Kinds that both languages have name an attribute in each, so one choice reaches C and assembler
// alike. Octal and float are paired too, although forAsmToken has no case for them. A kind without
// a case gives an empty list.
QList<AttributeRef> forCToken(int kind)
{
    switch (kind) {
    case AvrCScanner::Comment:
        return {c(AvrCAttr::Comment), assembler(AsmAttr::Comment)};
    case AvrCScanner::Preprocessor:
        return {c(AvrCAttr::Directive), assembler(AsmAttr::Directive)};
    case AvrCScanner::Identifier:
        return {c(AvrCAttr::Identifier)};
    case AvrCScanner::Keyword:
        return {c(AvrCAttr::Key)};
    case AvrCScanner::Illegal:
        return {c(AvrCAttr::Invalid)};
    case AvrCScanner::Number:
        return {c(AvrCAttr::Number), assembler(AsmAttr::Number)};
    case AvrCScanner::Hex:
        return {c(AvrCAttr::Hex), assembler(AsmAttr::Hex)};
    case AvrCScanner::Octal:
        return {c(AvrCAttr::Octal), assembler(AsmAttr::Octal)};
    case AvrCScanner::Float:
        return {c(AvrCAttr::Float), assembler(AsmAttr::Float)};
    case AvrCScanner::Binary:
        return {c(AvrCAttr::Binary), assembler(AsmAttr::Binary)};
    case AvrCScanner::String:
        return {c(AvrCAttr::String), assembler(AsmAttr::String)};
    case AvrCScanner::Char:
        return {c(AvrCAttr::Char)};
    case AvrCScanner::Symbol:
        return {c(AvrCAttr::Symbol), assembler(AsmAttr::Symbol)};
    default:
        return {};
    }
}

// Counterpart of forCToken: a kind paired in both must name the same two attributes, or a click on
// a number in assembler would change something else than a click on one in C.
QList<AttributeRef> forAsmToken(int kind)
{
    switch (kind) {
    case AsmScanner::Comment:
        return {c(AvrCAttr::Comment), assembler(AsmAttr::Comment)};
    case AsmScanner::Preprocessor:
        return {c(AvrCAttr::Directive), assembler(AsmAttr::Directive)};
    case AsmScanner::Directive:
        return {assembler(AsmAttr::AsmDirective)};
    case AsmScanner::Identifier:
        return {assembler(AsmAttr::Identifier)};
    case AsmScanner::Unknown: // an illegal character
        return {c(AvrCAttr::Invalid)};
    case AsmScanner::Instruction:
        return {assembler(AsmAttr::Key)};
    case AsmScanner::Register:
        return {assembler(AsmAttr::Registers)};
    case AsmScanner::IoRegister:
        return {assembler(AsmAttr::Io)};
    case AsmScanner::Number:
        return {c(AvrCAttr::Number), assembler(AsmAttr::Number)};
    case AsmScanner::Hex:
        return {c(AvrCAttr::Hex), assembler(AsmAttr::Hex)};
    case AsmScanner::Binary:
        return {c(AvrCAttr::Binary), assembler(AsmAttr::Binary)};
    case AsmScanner::String:
        return {c(AvrCAttr::String), assembler(AsmAttr::String)};
    case AsmScanner::Symbol:
        return {c(AvrCAttr::Symbol), assembler(AsmAttr::Symbol)};
    default:
        return {};
    }
}

template <typename Scanner>
std::optional<SampleToken> scanFor(Scanner &scanner, AsmInCScheme::Part part,
                                   const QByteArray &line, int state, int offset)
{
    for (scanner.startLine(line.constData(), int(line.size()), state); !scanner.atEnd();
         scanner.next()) {
        // Tokens come in line order, so the first that ends beyond the offset is taken: with
        // tokens at 0 to 3 and 3 to 7, offset 3 fails 3 < 3 and passes 3 < 7. This relies on
        // tokens that follow each other without gaps.
        if (offset < scanner.tokenStart() + scanner.tokenLength())
            return SampleToken{part, quint8(scanner.kind()), quint8(scanner.attribute()),
                               scanner.tokenStart(), scanner.tokenLength()};
    }
    return std::nullopt;
}

} // namespace

HighlightLanguage SampleToken::language() const
{
    switch (part) {
    case AsmInCScheme::CPart:
        return L::AvrC;
    case AsmInCScheme::AsmPart:
        return L::AvrAsm;
    case AsmInCScheme::MarkerPart:
        break;
    }
    return L::Marker;
}

std::optional<SampleToken> SampleTokenAt(SampleLanguage language, const QByteArray &line, int state,
                                         int offset)
{
    // Refuses the position just past the last byte as well, so an empty line has no token.
    if (offset < 0 || offset >= line.size())
        return std::nullopt;
    switch (language) {
    case SampleLanguage::C: {
        AvrCScanner scanner;
        return scanFor(scanner, AsmInCScheme::CPart, line, state, offset);
    }
    case SampleLanguage::Assembler: {
        AsmScanner scanner;
        return scanFor(scanner, AsmInCScheme::AsmPart, line, state, offset);
    }
    case SampleLanguage::CWithAssembler: {
        AsmInCScheme scheme;
        QList<AsmInCScheme::Token> tokens;
        scheme.scanLine(line.constData(), int(line.size()), state, tokens);
        for (const AsmInCScheme::Token &t : tokens) {
            // Both ends are tested here, so a byte that no listed token covers gives none.
            if (offset >= t.start && offset < t.start + t.length)
                return SampleToken{t.part, t.kind, t.attribute, t.start, t.length};
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QList<AttributeRef> AttributesForToken(const SampleToken &token)
{
    switch (token.part) {
    case AsmInCScheme::CPart:
        return forCToken(token.kind);
    case AsmInCScheme::AsmPart:
        return forAsmToken(token.kind);
    case AsmInCScheme::MarkerPart:
        break;
    }
    // A marker has a single attribute, shared with neither C nor assembler.
    return {{L::Marker, 0}};
}

} // namespace Quilor
