#include "asmincscheme.h"

#include <QRegularExpression>
#include <QString>

#include <string_view>

namespace Quilor {

namespace {

const QRegularExpression &StartPattern()
{
    static const QRegularExpression re(QStringLiteral("asm[ ]*(volatile)*[ ]*[(]+[ ]*\""));
    return re;
}

// The closing quote, the colons that separate an asm statement's operand lists, the closing
// parentheses. The colon stands alone in its class: QRegularExpression reads "[::]" as a POSIX
// class name ("[:name:]") rather than a class holding a colon.
const QRegularExpression &EndPattern()
{
    static const QRegularExpression re(QStringLiteral("\"[ ]*[:]*[)]+"));
    return re;
}

} // namespace

// The patterns are ASCII, so matching the bytes read as Latin-1 gives the same matches as the
// text would, and offsets stay byte offsets. The line becomes text once, and only when a pattern
// can match in it, so a long line with many assembler parts is scanned in linear time.
bool AsmInCScheme::MarkerSearch::find(bool insideAsm, int from, int &start, int &end)
{
    const char *needle = insideAsm ? "\"" : "asm";
    if (from >= m_length || std::string_view(m_text + from, size_t(m_length - from)).find(needle) ==
                                std::string_view::npos)
        return false;
    if (m_string.isNull())
        m_string = QString::fromLatin1(m_text, m_length);
    // Latin-1 text is valid UTF-16; checking the whole line again at every match would not be
    // linear.
    const QRegularExpressionMatch m =
        (insideAsm ? EndPattern() : StartPattern())
            .match(m_string, from, QRegularExpression::NormalMatch,
                   QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!m.hasMatch())
        return false;
    start = int(m.capturedStart());
    end = int(m.capturedEnd());
    return true;
}

int AsmInCScheme::scanLine(const char *text, int length, int state, QList<Token> &tokens)
{
    tokens.clear();
    return scanLine(text, length, state, [&tokens](const Token &t) { tokens.append(t); });
}

} // namespace Quilor
