#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Quilor {

// A source (in the editor or the parser) larger than this is not read.
constexpr qint64 kMaxSourceFileBytes = qint64(256) * 1024 * 1024;

enum class ReadFailure
{
    Missing,
    NotRegular, // a folder, FIFO, socket or device
    TooLarge,
    Unreadable, // the system refused; the reason is in the error text
};

// A file opened for reading only when it is a regular file. The check is made on the open
// descriptor, and the open itself cannot block, so a FIFO or a device put in the file's place
// after any earlier look is refused before a byte is read instead of hanging the reader.
class RegularFile
{
public:
    explicit RegularFile(const QString &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // None when the file is open and regular.
    std::optional<ReadFailure> Failure() const { return m_failure; }
    // The system's reason when the failure is Unreadable.
    const QString &ErrorText() const { return m_error; }
    qint64 Size() const { return m_size; }
    // Reads until `size` bytes or the end; how many came, -1 on a read error.
    qint64 Read(char *into, qint64 size);

private:
    int m_fd = -1;
    qint64 m_size = 0;
    std::optional<ReadFailure> m_failure;
    QString m_error;
};

struct FileBytes
{
    QByteArray Bytes;
    std::optional<ReadFailure> Failure;
    QString ErrorText; // the system's reason when the failure is Unreadable
};

// The whole of a regular file of at most `maxBytes`; a larger one is refused unread.
FileBytes ReadRegularFile(const QString &path, qint64 maxBytes);

// Why a file was not read, for a message: "not found", "not a regular file", "larger than 256
// MB" (with `maxBytes` in whole megabytes) or the system's reason.
QString ReadFailureText(ReadFailure failure, qint64 maxBytes, const QString &errorText = {});

} // namespace Quilor
