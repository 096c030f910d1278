#pragma once

#include <QString>
#include <QStringView>

namespace Quilor {

class TProject;

// What the value editor and the segment dialog let the user type.
enum class InputRule
{
    AnyText,
    Decimal,
    Hexadecimal,
    LettersAndDigits
};

// The rule of the value editor for a setting key: "addr" hexadecimal, "clock" decimal, any other
// key ("cpu", "name") letters and digits.
InputRule InputRuleForKey(const QString &key);

// Letters and digits are ASCII only: the values end up in tool-chain options and section names.
bool IsAcceptedChar(InputRule rule, QChar c);
bool IsAcceptedText(InputRule rule, QStringView text);
// `text` with every character the rule refuses left out (what typing or pasting it leaves). A
// hexadecimal text loses a leading "0x" or "0X" whole: it is C's prefix, and its "0" kept as a
// digit would give another address. `cursor`, when given, moves to its place among the
// characters that stay.
QString FilteredInput(InputRule rule, QStringView text, int *cursor = nullptr);
// The text as it goes into a caption: hexadecimal digits in upper case, the rest unchanged.
QString StoredValue(InputRule rule, const QString &text);

// What both buttons of the value editor do before it closes: trim the edit text in place and,
// when it differs from the text the editor was shown with, set IsModified without showing the
// modified marker. `shownText` is the trimmed text the editor was opened with.
void FinishValueEdit(TProject &project, const QString &shownText, QString &text);

} // namespace Quilor
