#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Quilor {

// What a second start asks the window that runs already: to come forward, and to open a project
// when one is named. It travels as one line, "raise" or "open " and the project's absolute path
// in UTF-8, ended by a line feed; the answer is "ok" or "refused", also one line.
struct InstanceRequest
{
    QString projectFile; // absolute; empty when the window only comes forward
};

// A path is at most 4096 bytes on Linux; a request is never longer than its verb and one path.
constexpr qsizetype kMaxInstanceRequestBytes = 4200;

QByteArray EncodeInstanceRequest(const InstanceRequest &request);

// The request `bytes` hold, or nullopt unless they are exactly one line of the form above, not
// longer than kMaxInstanceRequestBytes, in valid UTF-8 without control characters, naming by a
// clean absolute path a project file (".qlr") that exists. The bytes come from another process:
// nothing else is taken.
std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray &bytes);

// Whether `path` is a project file a request may name: an existing regular file with the ".qlr"
// extension, given by its clean absolute path.
bool IsHandOffProject(const QString &path);

inline constexpr char kInstanceAccepted[] = "ok\n";
inline constexpr char kInstanceRefused[] = "refused\n";

} // namespace Quilor
