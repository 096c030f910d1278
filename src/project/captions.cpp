/*
 * Builds the HTML captions of tree nodes and reads or replaces the values inside them by plain
 * text search. Values are escaped on the way in and unescaped on the way out, which lets the
 * readers take the next '<' as the end of a value.
 */
#include "project/captions.h"

#include "shell/filenames.h"
#include "shell/htmltext.h"

namespace Quilor {

namespace {

bool isBlank(QChar c)
{
    // A no-break space (U+00A0) lies above this limit and stays in the text.
    return c.unicode() <= 0x20;
}

} // namespace

QString TrimmedLeft(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    return text.mid(start).toString();
}

QString TrimmedText(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    // Stopping at start keeps the length from going negative when the text is all blanks.
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

QString AnchorValue(const QString &captionHtml, const QString &key)
{
    const QString marker = QStringLiteral("href=\"") + key + u'"';
    const qsizetype at = captionHtml.indexOf(marker);
    if (at < 0)
        return {};
    // Skips the marker and the one character after it, the '>' that closes the tag.
    const qsizetype count = captionHtml.size() - (at + 1) - key.size() - 7;
    // A caption that ends right after the opening tag has no value yet.
    if (count <= 0)
        return {};
    QString rest = TrimmedLeft(QStringView(captionHtml).right(count));
    const qsizetype lt = rest.indexOf(u'<');
    if (lt >= 0)
        rest.truncate(lt);
    // Unescaping comes after the cut at '<'; done earlier, an escaped "&lt;" inside the value
    // would end it too soon.
    return HtmlUnescaped(TrimmedText(rest));
}

QString WithAnchorValue(const QString &captionHtml, const QString &key, const QString &value)
{
    const QString marker = QStringLiteral("href=\"") + key + QStringLiteral("\">");
    const qsizetype at = captionHtml.indexOf(marker);
    if (at < 0)
        return captionHtml;
    const qsizetype headLength = at + marker.size();
    const QString rest = TrimmedLeft(QStringView(captionHtml).mid(headLength));
    const qsizetype lt = rest.indexOf(u'<');
    // The old value and its leading blanks go, and the rest stays: "> Standard</A><BR>" set to
    // Minimalistic becomes ">Minimalistic</A><BR>". Without a '<' nothing is kept and no closing
    // tag is added.
    const QString tail = lt >= 0 ? rest.mid(lt) : QString();
    return TrimmedText(
        QString(QStringView(captionHtml).left(headLength) + HtmlEscaped(value) + tail));
}

QString CaptionLabel(const QString &captionHtml)
{
    const qsizetype gt = captionHtml.indexOf(u'>'); // -1 when absent: the first character is lost
    // Drops the '>' and the blank after it. The caption " list" has no tag, so gt is -1, the count
    // is 5 + 1 - 2 = 4 and the label is "list".
    const qsizetype count = captionHtml.size() - gt - 2;
    return count > 0 ? HtmlUnescaped(TrimmedText(QStringView(captionHtml).right(count)))
                     : QString();
}

QString FolderCaptionHtml(const QString &name)
{
    // The blank after the tag is the character that CaptionLabel skips.
    return QStringLiteral("<IMG src=\"idx:26\"> ") + HtmlEscaped(name);
}

QString FileCaptionHtml(const QString &path)
{
    return FileIconPrefix(path) + HtmlEscaped(FileNamePart(path));
}

QString SegmentCaptionHtml(const QString &name, const QString &address)
{
    return QStringLiteral("<IMG src=\"idx:19\"> <a href=\"name\">") + HtmlEscaped(name) +
           QStringLiteral("</A>  at  <a href=\"addr\">") + HtmlEscaped(address) +
           QStringLiteral("</A>");
}

QString FileIconPrefix(const QString &path)
{
    int picture = 8;
    if (HasExtension(path, u".c"))
        picture = 4;
    else if (HasExtension(path, u".h"))
        picture = 5;
    else if (HasExtension(path, u".s"))
        picture = 6;
    else if (HasExtension(path, u".inc"))
        picture = 7;
    return QStringLiteral("<IMG src=\"idx:%1\"> ").arg(picture);
}

QString FileBaseName(const QString &path)
{
    const QString name = TrimmedText(FileNamePart(path));
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return name.left(name.indexOf(QStringView(name).mid(dot)));
}

} // namespace Quilor
