#pragma once

namespace Quilor {

// Colours as the settings hold them: 24-bit integers with red in the low byte, green in the middle
// byte and blue in the high byte (14155755 is RGB 235, 255, 215).
constexpr int ColorValue(int red, int green, int blue)
{
    return red | (green << 8) | (blue << 16);
}

} // namespace Quilor
