#include "asmincscheme.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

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

// The patterns are ASCII, so matching the bytes read as Latin-1 gives the same matches as the
// text would, and offsets stay byte offsets. The line becomes text once, and only when a pattern
// can match in it, so a long line with many assembler parts is scanned in linear time.
class Subject
{
public:
    Subject(const char *text, int length) : m_text(text), m_length(length) {}

    // [start, end) of the first match at or after `from`; false when there is none.
    bool find(const QRegularExpression &re, const char *needle, int from, int &start, int &end)
    {
        if (from >= m_length || QByteArrayView(m_text + from, m_length - from).indexOf(needle) < 0)
            return false;
        if (m_string.isNull())
            m_string = QString::fromLatin1(m_text, m_length);
        // Latin-1 text is valid UTF-16; checking the whole line again at every match would not
        // be linear.
        const QRegularExpressionMatch m =
            re.match(m_string, from, QRegularExpression::NormalMatch,
                     QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch())
            return false;
        start = int(m.capturedStart());
        end = int(m.capturedEnd());
        return true;
    }

private:
    const char *m_text;
    int m_length;
    QString m_string;
};

} // namespace

int AsmInCScheme::scanLine(const char *text, int length, int state, QList<Token> &tokens)
{
    tokens.clear();
    int c = cState(state);
    int a = asmState(state);
    bool inAsm = insideAsm(state);
    int pos = 0;
    Subject subject(text, length);
    for (;;) {
        int ms = length, me = length;
        const bool found = inAsm ? subject.find(EndPattern(), "\"", pos, ms, me)
                                 : subject.find(StartPattern(), "asm", pos, ms, me);
        if (!found)
            ms = me = length;
        if (inAsm) {
            for (m_asm.startLine(text + pos, ms - pos, a); !m_asm.atEnd(); m_asm.next())
                tokens.append({pos + m_asm.tokenStart(), m_asm.tokenLength(), AsmPart,
                               quint8(m_asm.kind()), quint8(m_asm.attribute())});
            a = m_asm.rangeState();
        } else {
            for (m_c.startLine(text + pos, ms - pos, c); !m_c.atEnd(); m_c.next())
                tokens.append({pos + m_c.tokenStart(), m_c.tokenLength(), CPart, quint8(m_c.kind()),
                               quint8(m_c.attribute())});
            c = m_c.rangeState();
        }
        if (!found)
            break;
        tokens.append({ms, me - ms, MarkerPart, 0, 0});
        inAsm = !inAsm;
        a = 0; // every assembler part starts afresh
        pos = me;
    }
    return pack(c, a, inAsm);
}

} // namespace Quilor
