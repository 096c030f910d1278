#pragma once

#include "backup/archivewriter.h"
#include "backup/restoretarget.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

struct zip;

namespace Quilor {

// An entry the restore will write.
struct RestoreEntry
{
    quint64 Index = 0; // position in the archive
    QString StoredName;
    QString Target; // absolute and clean
    RestorePlace Place;
    qint64 Size = 0;
    bool IsFolder = false;
};

struct SkippedEntry
{
    QString StoredName;
    QString Reason;
};

struct RestoreFailure
{
    QString Target;
    QString Error;
};

struct RestoreOutcome
{
    QStringList Written; // targets, in archive order
    std::vector<SkippedEntry> Skipped;
    std::vector<RestoreFailure> Failed; // each such file is left as it was
    qsizetype NotReached = 0;           // entries not written because the restore was cancelled
};

// The kind an archive entry claims to be.
enum class ArchiveEntryKind
{
    File,
    Folder,
    SymLink,
    Special // a device, a FIFO, a socket
};

// What the archive's directory says of an entry, before any of its data is read.
struct StoredEntry
{
    QString Name;
    ArchiveEntryKind Kind = ArchiveEntryKind::File;
    bool Encrypted = false;
    bool KnownCompression = true; // libzip can decompress it
    quint64 Size = 0;             // uncompressed, as declared
};

// The places the entries accepted so far will write, and how many bytes.
class AcceptedEntries
{
public:
    bool Holds(const QString &target) const;
    qint64 Bytes() const { return m_bytes; }
    void Add(const QString &target, qint64 size);

private:
    QSet<QString> m_places; // as the platform compares file names
    qint64 m_bytes = 0;
};

// Why an entry is not restored, or an empty text when it is. The entry's kind, encryption,
// compression and size come first, then `verdict`, the judgement of its name (JudgeEntryName),
// then what the entries accepted before it take: its place, and the total size.
QString SkipReasonFor(const StoredEntry &entry, const TargetVerdict &verdict,
                      const AcceptedEntries &accepted);

class RestoreArchive;

struct RestoreOpenResult
{
    std::unique_ptr<RestoreArchive> Archive; // null when the archive cannot be restored
    QString Error;                           // HTML message when Archive is null
};

// A checked archive, ready to be extracted over a project. Opening reads the whole archive (every
// entry that will be written is decompressed and its size and checksum verified) and decides for
// each entry whether it may be written, so a damaged archive or one that is no ZIP at all is
// refused before anything on disk changes. The archive file stays open until this object goes:
// the data extracted is the data checked, even if the file is replaced in between.
class RestoreArchive
{
public:
    // Entries larger than this, or past this total, are not restored.
    static constexpr qint64 MaxEntryBytes = qint64(256) << 20;
    static constexpr qint64 MaxTotalBytes = qint64(1) << 30;

    static RestoreOpenResult Open(const QString &archivePath, const RestoreTargets &targets);
    ~RestoreArchive();
    RestoreArchive(const RestoreArchive &) = delete;
    RestoreArchive &operator=(const RestoreArchive &) = delete;

    const QString &ArchivePath() const { return m_path; }
    const std::vector<RestoreEntry> &Entries() const { return m_entries; }
    const std::vector<SkippedEntry> &Skipped() const { return m_skipped; }

    // Writes every accepted entry: each file through a temporary file renamed over the old one,
    // so a file is either wholly old or wholly new; missing folders are created. All temporaries
    // are written first and made durable in one step (a sync of each file system) before the
    // renames, so even a power cut leaves no file half new; temporaries that a killed restore
    // left beside the files it writes are removed. Progress runs from 0 to 100 with the bytes
    // written. A file that cannot be written is listed in Failed and the rest are still written.
    // Each place is judged again just before it is written, since the disk may have changed since
    // the archive was opened, and the file is then written through the folder handles of a walk
    // that follows no link, so a link swapped in after the judgement is not followed either. Safe
    // to run on a worker thread; once `cancelled` is set, the file being written is dropped (left
    // as it was), no further entry is written, and the files written before replace theirs.
    RestoreOutcome Extract(const ArchiveProgress &progress = {},
                           const std::atomic_bool *cancelled = nullptr);

private:
    RestoreArchive(zip *archive, QString path, RestoreTargets targets);
    // Each entry is accepted or skipped; an error text when the archive's directory cannot be
    // read.
    QString screenEntries();
    void yieldFilesToFolders();
    // Reads every accepted file whole; an error text for the first that is damaged.
    QString checkData() const;

    zip *m_zip;
    QString m_path;
    RestoreTargets m_targets;
    std::vector<RestoreEntry> m_entries;
    std::vector<SkippedEntry> m_skipped;
    qint64 m_totalBytes = 0;
};

// The warning to show after a restore: the entries skipped and the files not written, or an
// empty text when everything was restored.
QString RestoreReportHtml(const RestoreOutcome &outcome);

} // namespace Quilor
