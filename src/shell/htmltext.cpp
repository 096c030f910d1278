/*
 * Converts the program's HTML snippets to Qt rich text or to plain text. For rich text, line
 * breaks become tags first, an indent then splits the text into two table cells, and each tag of a
 * cell passes through convertTag and then ParagraphCarry, while the text between tags is copied
 * unchanged. Plain text takes a separate path that drops tags and decodes entities in one pass.
 * The regular expressions are static, so each is compiled once, and the scanning loops share a
 * pattern: `last` marks the end of the input already copied.
 */
#include "shell/htmltext.h"

#include "shell/pictures.h"

#include <QRegularExpression>

namespace Quilor {

namespace {

struct NamedColour
{
    QLatin1StringView name;
    QLatin1StringView hex;
};

// The sixteen colours a message, caption or hint may name ("clRed", in any letter case), with
// the RGB values they stand for.
constexpr NamedColour kNamedColours[] = {
    {QLatin1StringView("clBlack"), QLatin1StringView("#000000")},
    {QLatin1StringView("clMaroon"), QLatin1StringView("#800000")},
    {QLatin1StringView("clGreen"), QLatin1StringView("#008000")},
    {QLatin1StringView("clOlive"), QLatin1StringView("#808000")},
    {QLatin1StringView("clNavy"), QLatin1StringView("#000080")},
    {QLatin1StringView("clPurple"), QLatin1StringView("#800080")},
    {QLatin1StringView("clTeal"), QLatin1StringView("#008080")},
    {QLatin1StringView("clGray"), QLatin1StringView("#808080")},
    {QLatin1StringView("clSilver"), QLatin1StringView("#c0c0c0")},
    {QLatin1StringView("clRed"), QLatin1StringView("#ff0000")},
    {QLatin1StringView("clLime"), QLatin1StringView("#00ff00")},
    {QLatin1StringView("clYellow"), QLatin1StringView("#ffff00")},
    {QLatin1StringView("clBlue"), QLatin1StringView("#0000ff")},
    {QLatin1StringView("clFuchsia"), QLatin1StringView("#ff00ff")},
    {QLatin1StringView("clAqua"), QLatin1StringView("#00ffff")},
    {QLatin1StringView("clWhite"), QLatin1StringView("#ffffff")},
};

// A two-character line end counts once, two equal characters count twice: "a\r\n\nb" becomes
// "a<br><br>b", the CR taking the first LF with it and the second LF standing alone.
QString withLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        const QChar pair = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < text.size() && text[i + 1] == pair)
            ++i;
        out += QLatin1StringView("<br>");
    }
    return out;
}

QString imageTag(int index)
{
    const QString path = PicturePath(index);
    if (path.isEmpty())
        return {};
    return QStringLiteral("<img src=\"%1\" width=\"16\" height=\"16\" "
                          "style=\"vertical-align: middle\">")
        .arg(path);
}

// Colour names are replaced inside tags alone, so a message that mentions clRed in its text keeps
// the word.
QString convertTag(const QString &original)
{
    static const QRegularExpression image(
        QString::fromLatin1(R"re(^<img\s+src\s*=\s*"?idx:(\d+)"?\s*/?>$)re"),
        QRegularExpression::CaseInsensitiveOption);
    // The program's own pictures must be recognised before WithoutResourceReferences runs, because
    // that drops every img tag.
    if (const QRegularExpressionMatch m = image.match(original); m.hasMatch())
        return imageTag(m.captured(1).toInt());
    const QString tag = WithoutResourceReferences(original);

    static const QRegularExpression colourName(QString::fromLatin1(R"(\bcl[a-z]+\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &m : colourName.globalMatch(tag)) {
        const QString hex = NamedColourHex(m.capturedView());
        // Words such as "class" match the pattern too. Leaving `last` where it is lets the next
        // copy include them unchanged.
        if (hex.isEmpty())
            continue;
        out += QStringView(tag).mid(last, m.capturedStart() - last);
        out += hex;
        last = m.capturedEnd();
    }
    out += QStringView(tag).mid(last);
    return out;
}

// The program's markup lets bold, italic, underline and a font colour run on from one paragraph
// into the next; Qt ends them at the paragraph's end. The tags still open when a paragraph ends
// are closed before its end and opened again at the start of the next paragraph.
class ParagraphCarry
{
public:
    // The converted tag, with the closing or reopening tags it needs around it.
    QString Tag(const QString &original, const QString &converted)
    {
        // The name is read from the original tag, since the converted one may be empty. In
        // "<p><b>x</p><p>y</b></p>" the first </p> becomes "</b></p>" and the second <p> becomes
        // "<p><b>", giving "<p><b>x</b></p><p><b>y</b></p>".
        static const QRegularExpression name(QStringLiteral(R"(^<\s*(/?)\s*([a-z]+))"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = name.match(original);
        if (!m.hasMatch())
            return converted;
        const QString tagName = m.captured(2).toLower();
        const bool closing = !m.capturedView(1).isEmpty();
        if (tagName == u"p") {
            QString out;
            if (closing) {
                // Closed from the innermost outwards to keep the nesting valid. The list itself is
                // not emptied, as the next <p> reopens the same tags in their first order.
                for (auto open = m_open.crbegin(); open != m_open.crend(); ++open)
                    out += QStringLiteral("</") + open->name + u'>';
                return out + converted;
            }
            out = converted;
            for (const OpenTag &open : std::as_const(m_open))
                out += open.tag;
            return out;
        }
        static const QStringList carried{QStringLiteral("b"),      QStringLiteral("i"),
                                         QStringLiteral("u"),      QStringLiteral("s"),
                                         QStringLiteral("strike"), QStringLiteral("strong"),
                                         QStringLiteral("em"),     QStringLiteral("font"),
                                         QStringLiteral("sub"),    QStringLiteral("sup")};
        if (!carried.contains(tagName))
            return converted;
        if (!closing) {
            // The converted form is stored, so a font reopened later already has its colour in
            // hex.
            m_open.append({tagName, converted});
        } else {
            // The innermost tag of that name is the one closed, even when others were opened after
            // it: after "<b><i></b>" the italic stays open. A closing tag without a partner leaves
            // the list alone.
            for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
                if (m_open[i].name == tagName) {
                    m_open.remove(i);
                    break;
                }
            }
        }
        return converted;
    }

private:
    struct OpenTag
    {
        QString name;
        QString tag;
    };
    QList<OpenTag> m_open;
};

QString convertTags(const QString &text)
{
    // A tag may contain no second '<', so in "a < b <i>c" the first '<' stays text and just "<i>"
    // is taken as a tag.
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    QString out;
    // Open tags are tracked for one call; the two cells of an indented text, converted by separate
    // calls, share none.
    ParagraphCarry carry;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &m : tag.globalMatch(text)) {
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString original = m.captured();
        out += carry.Tag(original, convertTag(original));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString NamedColourHex(QStringView name)
{
    for (const NamedColour &colour : kNamedColours) {
        if (name.compare(colour.name, Qt::CaseInsensitive) == 0)
            return QString(colour.hex);
    }
    return {};
}

QString HtmlToRichText(const QString &html)
{
    // Accepts <ind="40">, <ind=40> and <ind x=40>, in any letter case.
    static const QRegularExpression indent(
        QString::fromLatin1(R"re(<ind\s*(?:x\s*)?=\s*"?(\d+)"?\s*>)re"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = withLineBreaks(html);
    const QRegularExpressionMatch m = indent.match(text);
    if (!m.hasMatch())
        return convertTags(text);
    const QString before = text.left(m.capturedStart());
    QString after = text.mid(m.capturedEnd());
    // The first indent sets the column; later ones are removed and their text runs on.
    // "a<ind=40>b<ind=80>c" gives a 40-pixel cell with "a" and a second cell with "bc".
    after.remove(indent);
    // The three values go into one arg() call, which fills all places in a single pass. With
    // chained calls a "%2" inside the message text would be taken for a place marker.
    return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td width=\"%1\">%2</td><td>%3</td></tr></table>")
        .arg(m.captured(1), convertTags(before), convertTags(after));
}

QString WithoutResourceReferences(const QString &tag)
{
    static const QRegularExpression loading(
        QString::fromLatin1(R"re(^</?\s*(?:img|style|link|object|image)\b)re"),
        QRegularExpression::CaseInsensitiveOption);
    if (loading.match(tag).hasMatch())
        return {};
    // The value may be in double quotes, single quotes or bare. The white space before the
    // attribute goes with it, so <td style="x" align=left> becomes <td align=left>.
    static const QRegularExpression attribute(
        QString::fromLatin1(R"re(\s(?:style|background|src)\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]*))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString safe = tag;
    safe.remove(attribute);
    return safe;
}

QString HtmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString HtmlUnescaped(const QString &html)
{
    if (!html.contains(u'&'))
        return html;
    QString text = html;
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" must give the text
    // "&lt;", whereas replacing &amp; first would turn it into "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString HtmlToPlainText(const QString &html)
{
    // A '<' counts as markup when a letter, a slash and a letter, or a comment follows directly,
    // so "a < b" survives. An entity needs its closing semicolon.
    static const QRegularExpression markup(
        QString::fromLatin1(R"re(<(?:/?[a-z][^<>]*|!--.*?--)>|&(#[0-9]+|#x[0-9a-f]+|[a-z]+);)re"),
        QRegularExpression::CaseInsensitiveOption);
    QString text;
    text.reserve(html.size());
    qsizetype last = 0;
    for (const QRegularExpressionMatch &m : markup.globalMatch(html)) {
        text += QStringView(html).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        if (m.capturedView().startsWith(u'<')) {
            // Inline tags join their neighbours ("<b>int</b>(" reads "int("); a tag that starts
            // a line or a cell separates them.
            static const QRegularExpression separating(
                QString::fromLatin1(R"re(^</?\s*(?:br|p|div|li|tr|td|th|table|ind|h[1-6])\b)re"),
                QRegularExpression::CaseInsensitiveOption);
            if (separating.match(m.capturedView()).hasMatch())
                text += u' ';
            continue;
        }
        const QStringView entity = m.capturedView(1);
        if (entity.startsWith(u'#')) {
            bool ok = false;
            const uint code = entity.startsWith(QLatin1StringView("#x"), Qt::CaseInsensitive)
                                  ? entity.mid(2).toUInt(&ok, 16)
                                  : entity.mid(1).toUInt(&ok, 10);
            // A number that does not parse, is zero, lies beyond the Unicode range or names half a
            // surrogate pair adds nothing to the text; "&#65;" and "&#x41;" both give "A".
            if (ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code))
                text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            continue;
        }
        // An entity HtmlUnescaped does not know comes back unchanged, and that is how the last
        // branch recognises it and keeps it as written.
        if (entity == u"nbsp")
            text += u' ';
        else if (const QString plain = HtmlUnescaped(m.captured()); plain != m.captured())
            text += plain;
        else
            text += m.capturedView();
    }
    text += QStringView(html).mid(last);
    // Trims the ends and merges the spaces that separating tags left: "<p>a</p><p>b</p>" has
    // become " a  b " here and is returned as "a b".
    return text.simplified();
}

} // namespace Quilor
