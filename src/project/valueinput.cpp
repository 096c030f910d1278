/*
 * Holds the rules for typed values apart from any widget. A setting key selects an InputRule,
 * IsAcceptedChar decides character by character, and the text functions apply that decision to
 * whole strings. FinishValueEdit is the one function here that touches the project.
 */
#include "project/valueinput.h"

#include "project/captions.h"
#include "project/project.h"

namespace Quilor {

namespace {

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

InputRule InputRuleForKey(const QString &key)
{
    if (key == u"addr")
        return InputRule::Hexadecimal;
    if (key == u"clock")
        return InputRule::Decimal;
    return InputRule::LettersAndDigits;
}

bool IsAcceptedChar(InputRule rule, QChar c)
{
    switch (rule) {
    case InputRule::AnyText:
        return true;
    case InputRule::Decimal:
        return isAsciiDigit(c);
    case InputRule::Hexadecimal:
        return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    case InputRule::LettersAndDigits:
        return isAsciiDigit(c) || isAsciiLetter(c);
    }
    // Reached only by a value outside the enumerators, which then accepts nothing.
    return false;
}

bool IsAcceptedText(InputRule rule, QStringView text)
{
    // Empty text passes under every rule, so a caller that needs a value must check for that
    // itself.
    for (QChar c : text) {
        if (!IsAcceptedChar(rule, c))
            return false;
    }
    return true;
}

// Example: hexadecimal "0x1G2" with the cursor at 4 skips the prefix, keeps "1", drops "G" and
// keeps "2". The result is "12" with the cursor at 1, as only "1" stood before it.
QString FilteredInput(InputRule rule, QStringView text, int *cursor)
{
    const bool prefixed = rule == InputRule::Hexadecimal && text.size() >= 2 && text[0] == u'0' &&
                          (text[1] == u'x' || text[1] == u'X');
    QString kept;
    kept.reserve(text.size());
    int keptBeforeCursor = 0;
    for (qsizetype i = prefixed ? 2 : 0; i < text.size(); ++i) {
        if (!IsAcceptedChar(rule, text[i]))
            continue;
        kept += text[i];
        if (cursor && i < *cursor)
            ++keptBeforeCursor;
    }
    if (cursor)
        *cursor = keptBeforeCursor;
    return kept;
}

QString StoredValue(InputRule rule, const QString &text)
{
    return rule == InputRule::Hexadecimal ? text.toUpper() : text;
}

void FinishValueEdit(TProject &project, const QString &shownText, QString &text)
{
    text = TrimmedText(text);
    // `text` is trimmed by now, so an untrimmed `shownText` would count as a change.
    if (text != shownText)
        project.SetModifiedQuietly();
}

} // namespace Quilor
