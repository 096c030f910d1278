#pragma once

#include <QByteArray>

class QWidget;

namespace Quilor {

// Brings the top-level `window` forward for a start of the program that asked for it.
// `launchToken` is the token the desktop launched that start with (empty for none). On X11 it is
// the startup id: with it the window manager lets the window take the focus from the program the
// user is in (it was the user who asked) and ends the launch feedback, such as a busy cursor.
void BringForward(QWidget &window, const QByteArray &launchToken);

} // namespace Quilor
