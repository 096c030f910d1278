/*
 * Writes and reads the short text request that a second start sends to the running window.
 * ParseInstanceRequest() takes off the optional token line, then expects exactly one line with a
 * known verb; any deviation refuses the whole request. The token test is shared with
 * LaunchActivationToken(), so a token the parser would refuse is not picked up at launch.
 */
#include "app/instancerequest.h"

#include "shell/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace Quilor {

namespace {

constexpr QByteArrayView kRaise = "raise\n";
constexpr QByteArrayView kOpen = "open ";
constexpr QByteArrayView kActivation = "activation ";

bool isActivationToken(QByteArrayView token)
{
    if (token.isEmpty() || token.size() > kMaxActivationTokenBytes)
        return false;
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7f).
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

QByteArray EncodeInstanceRequest(const InstanceRequest &request)
{
    QByteArray bytes;
    if (!request.activationToken.isEmpty())
        bytes = kActivation.toByteArray() + request.activationToken + '\n';
    if (request.projectFile.isEmpty())
        return bytes + kRaise.toByteArray();
    return bytes + kOpen.toByteArray() + request.projectFile.toUtf8() + '\n';
}

QByteArray LaunchActivationToken()
{
    for (const char *name : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        const QByteArray token = qgetenv(name);
        if (isActivationToken(token))
            return token;
    }
    return {};
}

bool IsHandOffProject(const QString &path)
{
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return false;
    return HasExtension(path, u".qlr") && QFileInfo(path).isFile();
}

std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray &bytes)
{
    if (bytes.size() > kMaxInstanceRequestBytes || !bytes.endsWith('\n'))
        return std::nullopt;
    QByteArrayView line = bytes;
    QByteArray token;
    if (line.startsWith(kActivation)) {
        // Always found, since the bytes were checked to end with a line feed.
        const qsizetype end = line.indexOf('\n');
        token = line.sliced(kActivation.size(), end - kActivation.size()).toByteArray();
        if (!isActivationToken(token))
            return std::nullopt;
        line = line.sliced(end + 1);
    }
    // The only line feed must be the last byte. If nothing follows the token line, both sides are
    // -1 and the test passes, but the empty rest then matches neither verb.
    if (line.indexOf('\n') != line.size() - 1)
        return std::nullopt;
    if (line == kRaise)
        return InstanceRequest{{}, token};
    if (!line.startsWith(kOpen))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. hasError() counts only after the conversion below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8(line.sliced(kOpen.size()).chopped(1));
    if (utf8.hasError() || hasControlCharacter(path) || !IsHandOffProject(path))
        return std::nullopt;
    return InstanceRequest{path, token};
}

} // namespace Quilor
