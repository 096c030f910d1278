#pragma once

#include <QString>

#include <optional>

namespace Quilor {

// A colour setting that may be unset, as the settings file holds it: "clNone" for no colour, else
// the colour integer (see ColorValue) in decimal.
QString ColorText(const std::optional<int> &colour);
// False when the text is no colour; `colour` is then left alone. The two codes beyond the 24 colour
// bits that a settings file may hold for "no colour" and "the control's default colour" both read
// as no colour.
bool ParseColorText(const QString &text, std::optional<int> &colour);

} // namespace Quilor
