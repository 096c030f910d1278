#include "shell/atomicfile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace Quilor {

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    // Unbuffered, so that a short write shows here: a buffered one is only flushed by commit(),
    // which can then come back true with a truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        // A short write leaves no error behind; writing the rest shows the system's reason
        // (EFBIG, ENOSPC) in errorString().
        if (written >= 0)
            file.write(bytes.constData() + written, bytes.size() - written);
        return fail();
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteGeneratedFile(const QString &path, const QByteArray &bytes, QString *error)
{
    if (QFileInfo(path).isSymLink()) {
        if (error)
            *error = QStringLiteral("%1 is a symbolic link; a generated file is never written "
                                    "through a link")
                         .arg(path);
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

} // namespace Quilor
