#include "app/instancerequest.h"

#include "shell/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace Quilor {

namespace {

constexpr QByteArrayView kRaise = "raise\n";
constexpr QByteArrayView kOpen = "open ";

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
    if (request.projectFile.isEmpty())
        return kRaise.toByteArray();
    return kOpen.toByteArray() + request.projectFile.toUtf8() + '\n';
}

bool IsHandOffProject(const QString &path)
{
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return false;
    return HasExtension(path, u".qlr") && QFileInfo(path).isFile();
}

std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray &bytes)
{
    if (bytes.size() > kMaxInstanceRequestBytes || !bytes.endsWith('\n') ||
        bytes.indexOf('\n') != bytes.size() - 1)
        return std::nullopt;
    if (bytes == kRaise)
        return InstanceRequest{};
    if (!bytes.startsWith(kOpen))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8(bytes.mid(kOpen.size()).chopped(1));
    if (utf8.hasError() || hasControlCharacter(path) || !IsHandOffProject(path))
        return std::nullopt;
    return InstanceRequest{path};
}

} // namespace Quilor
