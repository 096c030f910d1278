#pragma once

namespace Quilor {

// What a message box tells: it decides the box's picture and caption.
enum class MsgKind
{
    Warning = 0,
    Error = 1,
    Information = 2,
    Confirmation = 3
};

} // namespace Quilor
