// The X headers come after Qt's: they define names (None, Status, Bool) that break Qt's headers.
#include "shell/ui/windowactivation.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>

#ifdef QUILOR_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#endif

namespace Quilor {

namespace {

#ifdef QUILOR_HAVE_X11
// The time of the user's action that launched the start: a startup id ends in "_TIME" and the X
// server's time of that click or key. 0 (CurrentTime) when it does not say.
unsigned long launchTime(const QByteArray &startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(startupId));
    return match.hasMatch() ? match.captured(1).toULong() : 0;
}

// A startup-notification message: the text in 20-byte pieces, the first under the BEGIN type,
// the last one ended by a NUL.
void sendStartupMessage(Display *display, unsigned long window, const QByteArray &text)
{
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    const QByteArray bytes = text + '\0';
    for (qsizetype at = 0; at < bytes.size(); at += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = window;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.format = 8;
        const QByteArray piece = bytes.mid(at, 20);
        std::copy(piece.begin(), piece.end(), event.xclient.data.b);
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
    }
}

void activateOnX11(Display *display, unsigned long window, const QByteArray &startupId)
{
    // The window manager reads the id off the window when it decides whether it may take focus.
    XChangeProperty(display, window, XInternAtom(display, "_NET_STARTUP_ID", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(startupId.constData()),
                    int(startupId.size()));
    QByteArray quoted = startupId;
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    sendStartupMessage(display, window, "remove: ID=\"" + quoted + '"');

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // asked for by an application
    event.xclient.data.l[1] = long(launchTime(startupId));
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}
#endif

} // namespace

void BringForward(QWidget &window, const QByteArray &launchToken)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
#ifdef QUILOR_HAVE_X11
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!launchToken.isEmpty() && x11 && x11->display())
        activateOnX11(x11->display(), window.winId(), launchToken);
#endif
}

} // namespace Quilor
