/*
 * Reads whole regular files up to a size limit and says why when it cannot. A RegularFile opens
 * the path and checks its type in the constructor, owns the descriptor until it is destroyed, and
 * records a failure that its callers must look at before using the size. ReadRegularFile builds on
 * it and ReadFailureText turns the outcome into words.
 */
#include "shell/regularfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quilor {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

RegularFile::RegularFile(const QString &path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        // ENXIO is what opening a socket gives, so it is reported as a wrong kind of file and not
        // as a read error.
        m_failure = errno == ENOENT || errno == ENOTDIR ? ReadFailure::Missing
                    : errno == ENXIO                    ? ReadFailure::NotRegular
                                                        : ReadFailure::Unreadable;
        m_error = systemReason(errno);
        return;
    }
    struct stat info;
    // The open descriptor is examined, not the path, so the check and the later reads concern the
    // same file even if the path is replaced meanwhile.
    if (::fstat(m_fd, &info) != 0) {
        m_failure = ReadFailure::Unreadable;
        m_error = systemReason(errno);
    } else if (!S_ISREG(info.st_mode)) {
        m_failure = ReadFailure::NotRegular;
    } else {
        m_size = qint64(info.st_size);
    }
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Fewer bytes than asked for mean the end of the file, because short reads are continued and
// interrupted ones repeated. ReadRegularFile relies on this to know when to stop.
qint64 RegularFile::Read(char *into, qint64 size)
{
    if (m_failure)
        return -1;
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(m_fd, into + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = systemReason(errno);
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

FileBytes ReadRegularFile(const QString &path, qint64 maxBytes)
{
    RegularFile file(path);
    if (file.Failure())
        return {{}, file.Failure(), file.ErrorText()};
    if (file.Size() > maxBytes)
        return {{}, ReadFailure::TooLarge, {}};
    // The file may grow while it is read: the read asks for one byte more than it expects and
    // goes on while that byte comes, up to one byte past the limit.
    QByteArray bytes;
    qint64 got = 0;
    // A file of 10 bytes gets an 11-byte buffer; 10 bytes read leave it unfilled and end the loop,
    // while 11 show growth and double the request to 22. The cap of maxBytes + 1 bounds the loop,
    // since filling it means TooLarge. Files that report size 0 but have content are read the same
    // way, starting from one byte.
    for (qint64 want = file.Size() + 1;; want *= 2) {
        bytes.resize(std::min(want, maxBytes + 1));
        const qint64 n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            return {{}, ReadFailure::Unreadable, file.ErrorText()};
        got += n;
        if (got > maxBytes)
            return {{}, ReadFailure::TooLarge, {}};
        if (got < bytes.size())
            break;
    }
    bytes.truncate(got);
    return {std::move(bytes), std::nullopt, {}};
}

QString ReadFailureText(ReadFailure failure, qint64 maxBytes, const QString &errorText)
{
    switch (failure) {
    case ReadFailure::Missing:
        return QStringLiteral("not found");
    case ReadFailure::NotRegular:
        return QStringLiteral("not a regular file");
    case ReadFailure::TooLarge:
        // Whole megabytes, rounded down: a limit of 1572864 bytes reads "1 MB".
        return QStringLiteral("larger than %1 MB").arg(maxBytes / (1024 * 1024));
    case ReadFailure::Unreadable:
        break;
    }
    return errorText;
}

} // namespace Quilor
