// The X headers define names (None, KeyPress, Status) that clash with Qt's: they stay in this
// file, which names no Qt type after them.
#include "editor/ui/capslock.h"

#include <QGuiApplication>

#ifdef QUILOR_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace Quilor {

std::optional<bool> CapsLockState()
{
#ifdef QUILOR_HAVE_X11
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return (state.locked_mods & LockMask) != 0;
#else
    return std::nullopt;
#endif
}

} // namespace Quilor
