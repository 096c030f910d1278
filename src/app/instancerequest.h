#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Quilor {

// What a second start asks the window that runs already: to come forward, and to open a project
// when one is named. It travels as one line, "raise" or "open " and the project's absolute path
// in UTF-8, ended by a line feed, after an optional line "activation " and the token the desktop
// launched the second start with; the answer is "ok" or "refused", also one line.
struct InstanceRequest
{
    QString projectFile; // absolute; empty when the window only comes forward
    // The desktop's launch token (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID): with it the window
    // may take the focus and end the launch feedback. Empty when there was none.
    QByteArray activationToken;
};

// A path is at most 4096 bytes on Linux; a request is never longer than the token line, its verb
// and one path.
constexpr qsizetype kMaxActivationTokenBytes = 256;
constexpr qsizetype kMaxInstanceRequestBytes = 4400;

QByteArray EncodeInstanceRequest(const InstanceRequest &request);

// The request `bytes` hold, or nullopt unless they are exactly one request line of the form above
// (after at most one token line of 1 to kMaxActivationTokenBytes printable ASCII characters
// without blanks), not longer than kMaxInstanceRequestBytes, in valid UTF-8 without control
// characters, naming by a clean absolute path a project file (".qlr") that exists. The bytes come
// from another process: nothing else is taken.
std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray &bytes);

// Whether `path` is a project file a request may name: an existing regular file with the ".qlr"
// extension, given by its clean absolute path.
bool IsHandOffProject(const QString &path);

// The launch token this start was given: the X11 startup id, else the Wayland activation token,
// when it is one a request may carry; else empty.
QByteArray LaunchActivationToken();

inline constexpr char kInstanceAccepted[] = "ok\n";
inline constexpr char kInstanceRefused[] = "refused\n";

} // namespace Quilor
