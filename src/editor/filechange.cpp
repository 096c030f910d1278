#include "editor/filechange.h"

#include "editor/textfile.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace Quilor {

namespace {

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The digest of the file's bytes; empty when it cannot be read. A file that cannot be read counts
// as changed: the reload then tells why. Only a regular file an editor could hold is read (a pipe
// put in its place would never end).
QByteArray digestOfFile(const QString &path, const FileStamp &stamp)
{
    QFile file(path);
    if (!stamp.regular || stamp.size > kMaxTextFileBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? digestOf(bytes) : QByteArray();
}

} // namespace

FileStamp StampOf(const QString &path)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            qint64(status.st_size), S_ISREG(status.st_mode)};
}

FileSnapshot MakeSnapshot(const FileStamp &stamp, const QByteArray &bytes)
{
    if (!stamp.exists)
        return {};
    return {stamp, digestOf(bytes)};
}

FileChange CheckForChange(const QString &path, FileSnapshot &recorded)
{
    // The stamp is taken before the read: a write between the two moves it again, and the next
    // look reads once more.
    const FileStamp now = StampOf(path);
    if (now == recorded.stamp)
        return FileChange::None;
    if (!now.exists) {
        recorded = {};
        return FileChange::Gone;
    }
    const QByteArray digest = digestOfFile(path, now);
    const bool same = recorded.stamp.exists && !digest.isEmpty() && digest == recorded.digest;
    recorded = {now, digest};
    return same ? FileChange::SameBytes : FileChange::Changed;
}

bool HoldsOtherBytes(const QString &path, const FileSnapshot &known)
{
    const FileStamp now = StampOf(path);
    if (now == known.stamp || !now.exists)
        return false;
    const QByteArray digest = digestOfFile(path, now);
    return !known.stamp.exists || digest.isEmpty() || digest != known.digest;
}

bool SameBytes(const FileSnapshot &snapshot, const QByteArray &bytes)
{
    return snapshot.stamp.exists && snapshot.digest == digestOf(bytes);
}

} // namespace Quilor
