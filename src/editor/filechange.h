#pragma once

#include <QByteArray>
#include <QString>

namespace Quilor {

// What the file system tells of a file without reading it. The write time has nanosecond
// resolution, so two writes within the same second differ; the size catches most writes that
// land within one tick of the file system's clock.
struct FileStamp
{
    bool exists = false;
    qint64 modifiedNs = 0; // last write, in nanoseconds since the epoch
    qint64 size = 0;
    bool regular = false; // not a pipe, device or folder
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// A file as an editor last read or wrote it.
struct FileSnapshot
{
    FileStamp stamp;
    QByteArray digest; // of the bytes; empty while the file does not exist
};

FileStamp StampOf(const QString &path);
// `bytes` are what was read (with the stamp taken before the read) or written (stamp after).
FileSnapshot MakeSnapshot(const FileStamp &stamp, const QByteArray &bytes);

enum class FileChange
{
    None,      // the stamp is the recorded one
    SameBytes, // written again with the recorded bytes: a touch, a checkout of the same text
    Changed,   // other bytes, or there again after it was gone
    Gone,      // it was there and is no more
};

// Looks at the file again and brings `recorded` up to date, so that each change is reported once.
// The file is read only when its stamp moved.
FileChange CheckForChange(const QString &path, FileSnapshot &recorded);

// Whether the file now holds other bytes than `known`, without touching `known`; a file that is
// gone holds nothing that a write could overwrite. The file is read only when its stamp moved.
bool HoldsOtherBytes(const QString &path, const FileSnapshot &known);

// Whether `bytes` are the ones the snapshot was taken of.
bool SameBytes(const FileSnapshot &snapshot, const QByteArray &bytes);

} // namespace Quilor
