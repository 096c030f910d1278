#include "asmincscheme.h"

#include <string_view>

namespace Quilor {

// The markers are matched by hand, a pattern at each "asm" or quote from the left, which gives the
// leftmost matches of
//   asm[ ]*(volatile)*[ ]*[(]+[ ]*"   and   "[ ]*[:]*[)]+
// that a regular expression would: every repetition in them is greedy and ends at a character
// the next part cannot start with, so no match needs to give characters back. Most lines hold
// neither "asm" nor a quote, and this costs them one search of the bytes.
bool AsmInCScheme::MarkerSearch::find(bool insideAsm, int from, int &start, int &end) const
{
    const std::string_view line(m_text, size_t(m_length));
    const std::string_view needle = insideAsm ? std::string_view("\"") : std::string_view("asm");
    for (size_t at = line.find(needle, size_t(qMax(from, 0))); at != std::string_view::npos;
         at = line.find(needle, at + 1)) {
        const int matchEnd = insideAsm ? endMatchEnd(int(at)) : startMatchEnd(int(at));
        if (matchEnd >= 0) {
            start = int(at);
            end = matchEnd;
            return true;
        }
    }
    return false;
}

int AsmInCScheme::MarkerSearch::skip(int at, char c) const
{
    while (at < m_length && m_text[at] == c)
        ++at;
    return at;
}

int AsmInCScheme::MarkerSearch::startMatchEnd(int at) const
{
    static constexpr std::string_view Volatile("volatile");
    const std::string_view line(m_text, size_t(m_length));
    at = skip(at + 3, ' ');
    while (line.substr(size_t(at), Volatile.size()) == Volatile)
        at += int(Volatile.size());
    at = skip(at, ' ');
    const int parenthesesEnd = skip(at, '(');
    if (parenthesesEnd == at)
        return -1;
    at = skip(parenthesesEnd, ' ');
    return at < m_length && m_text[at] == '"' ? at + 1 : -1;
}

int AsmInCScheme::MarkerSearch::endMatchEnd(int at) const
{
    at = skip(skip(at + 1, ' '), ':');
    const int parenthesesEnd = skip(at, ')');
    return parenthesesEnd > at ? parenthesesEnd : -1;
}

int AsmInCScheme::scanLine(const char *text, int length, int state, QList<Token> &tokens)
{
    tokens.clear();
    return scanLine(text, length, state, [&tokens](const Token &t) { tokens.append(t); });
}

} // namespace Quilor
