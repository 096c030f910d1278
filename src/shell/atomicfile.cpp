#include "shell/atomicfile.h"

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
    // Unbuffered: a buffered write() reports every byte taken, and the short write happens later
    // inside commit(), which then renames the shortened file over the old one (seen on 6.4.2).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    // A short write can leave error() clear, and commit() would then replace the file with a
    // truncated copy: count the bytes ourselves.
    if (file.write(bytes) != bytes.size())
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Quilor
