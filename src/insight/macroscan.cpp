/*
 * Walks a text line by line and lists its macro definitions. Two states pass from each line to the
 * next: whether a block comment is open and whether the line ended in a backslash. Every line
 * updates both, but only one that starts with neither set is tested for a definition.
 */
#include "insight/macroscan.h"

namespace Quilor {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The macro name a line defines, or empty.
QStringView definedName(QStringView line)
{
    QStringView rest = line.trimmed();
    if (!rest.startsWith(u'#'))
        return {};
    rest = rest.sliced(1).trimmed();
    // Six is the length of "define". The blank required after it rules out "#defined", and the
    // size test keeps rest[6] within the view.
    if (!rest.startsWith(u"define") || rest.size() == 6 || !rest[6].isSpace())
        return {};
    rest = rest.sliced(6).trimmed();
    qsizetype length = 0;
    while (length < rest.size() && isNameChar(rest[length]))
        ++length;
    if (length == 0 || rest[0].isDigit())
        return {};
    return rest.first(length);
}

// Whether the line leaves a block comment open, given whether it started inside one. Strings
// and line comments are stepped over so that "/*" in them opens nothing.
bool endsInComment(QStringView line, bool inComment)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        if (inComment) {
            if (c == u'*' && next == u'/') {
                inComment = false;
                ++i;
            }
        } else if (c == u'/' && next == u'*') {
            inComment = true;
            ++i;
        } else if (c == u'/' && next == u'/') {
            return false;
        } else if (c == u'"' || c == u'\'') {
            // A literal ends at its own quote or with the line; a backslash hides the character
            // after it, so "\"" stays one string.
            for (++i; i < line.size() && line[i] != c; ++i) {
                if (line[i] == u'\\')
                    ++i;
            }
        }
    }
    return inComment;
}

} // namespace

QList<MacroDefinition> ScanMacroDefinitions(QStringView text, const QString &file, bool fromLibrary)
{
    QList<MacroDefinition> found;
    bool inComment = false;
    bool continued = false;
    int lineNumber = 0;
    for (QStringView line : text.tokenize(u'\n')) {
        ++lineNumber;
        // Goes before the backslash test, which in a CRLF text would otherwise see the carriage
        // return as the last character.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const bool startedInComment = inComment;
        inComment = endsInComment(line, inComment);
        const bool wasContinued = continued;
        continued = line.endsWith(u'\\');
        if (startedInComment || wasContinued)
            continue;
        const QStringView name = definedName(line);
        if (!name.isEmpty())
            found.append(
                {name.toString(), file, lineNumber, line.trimmed().toString(), fromLibrary});
    }
    return found;
}

} // namespace Quilor
