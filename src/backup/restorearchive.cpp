#include "backup/restorearchive.h"

#include "backup/nofollowfolder.h"
#include "backup/ziperror.h"
#include "shell/filenames.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <functional>
#include <map>
#include <optional>
#include <thread>

namespace Quilor {

using Internal::Zip;
using Internal::ZipErrorText;

namespace {

// The kind an entry claims: Unix archivers keep the file mode in the high half of the external
// attributes, DOS-style ones mark folders with attribute bit 0x10; a name ending in "/" is a
// folder everywhere.
ArchiveEntryKind kindOf(zip_t *archive, zip_uint64_t index, const QString &name)
{
    const bool folderName = name.endsWith(u'/') || name.endsWith(u'\\');
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (Zip().file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return folderName ? ArchiveEntryKind::Folder : ArchiveEntryKind::File;
    if (system == ZIP_OPSYS_UNIX) {
        switch ((attributes >> 16) & 0170000) {
        case 0:
        case 0100000:
            break;
        case 0040000:
            return ArchiveEntryKind::Folder;
        case 0120000:
            return ArchiveEntryKind::SymLink;
        default:
            return ArchiveEntryKind::Special;
        }
    }
    if (system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_WINDOWS_NTFS || system == ZIP_OPSYS_VFAT) {
        if (attributes & 0x10)
            return ArchiveEntryKind::Folder;
    }
    return folderName ? ArchiveEntryKind::Folder : ArchiveEntryKind::File;
}

// The form of a path under which the platform's file names compare equal.
QString fileKey(const QString &path)
{
    // Asks SameFileName once whether case matters and keeps the answer, so these keys follow the
    // same rule as direct comparisons and can be used in a hash set.
    static const bool caseless = SameFileName(QStringLiteral("a"), QStringLiteral("A"));
    return caseless ? path.toCaseFolded() : path;
}

using ChunkSink = std::function<bool(const char *data, qint64 size)>;

// Decompresses one entry into `sink` in pieces; returns an error text, empty on success. The
// entry must produce exactly its declared size and pass libzip's checksum test; reading stops as
// soon as it gives more, so a small entry cannot expand without bound.
QString readEntry(zip_t *archive, const RestoreEntry &entry, const ChunkSink &sink)
{
    zip_file_t *file = Zip().fopen_index(archive, entry.Index, 0);
    if (!file)
        return ZipErrorText(archive);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    QString error;
    for (;;) {
        const zip_int64_t got = Zip().fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            error = QString::fromUtf8(Zip().file_strerror(file));
            break;
        }
        if (got == 0)
            break;
        total += got;
        if (total > entry.Size) {
            error = QStringLiteral("holds more data than it declares");
            break;
        }
        if (sink && !sink(buffer.constData(), got)) {
            error = QStringLiteral("write failed");
            break;
        }
    }
    if (Zip().fclose(file) != 0 && error.isEmpty())
        error = ZipErrorText(archive);
    if (error.isEmpty() && total != entry.Size)
        error = QStringLiteral("holds less data than it declares");
    return error;
}

QString openErrorText(const QString &path, int zipError)
{
    QString reason;
    switch (zipError) {
    case ZIP_ER_NOZIP: {
        // A file that starts like a ZIP but has no directory at its end was cut short.
        QFile file(path);
        // A file that cannot be opened for this look counts as not being a ZIP archive.
        const bool zipStart = file.open(QIODevice::ReadOnly) && file.read(2) == "PK";
        reason = zipStart ? QStringLiteral("is damaged: its end is missing")
                          : QStringLiteral("is not a ZIP archive");
        break;
    }
    case ZIP_ER_INCONS:
        reason = QStringLiteral("is damaged: ") + ZipErrorText(zipError);
        break;
    default:
        reason = QStringLiteral("cannot be read: ") + ZipErrorText(zipError);
        break;
    }
    return QStringLiteral("The file <b>") + path.toHtmlEscaped() + QStringLiteral("</b> ") +
           reason.toHtmlEscaped() + QStringLiteral(".\r\nNothing has been changed.");
}

QString damagedText(const QString &path, const QString &entry, const QString &error)
{
    return QStringLiteral("The archive <b>") + path.toHtmlEscaped() +
           QStringLiteral("</b> is damaged: entry <b>") + entry.toHtmlEscaped() +
           QStringLiteral("</b> (") + error.toHtmlEscaped() +
           QStringLiteral(").\r\nNothing has been changed.");
}

// Lists at most a screenful of lines, then how many more there are.
QString listLines(const QStringList &lines)
{
    // With 25 lines, 20 are listed and "... and 5 more" follows; with exactly 20 there is no such
    // line. The lines go in as they are, so callers escape them first.
    constexpr qsizetype kShown = 20;
    QString text;
    for (qsizetype i = 0; i < lines.size() && i < kShown; ++i)
        text += lines[i] + QStringLiteral("\r\n");
    if (lines.size() > kShown)
        text += QStringLiteral("... and %1 more\r\n").arg(lines.size() - kShown);
    return text;
}

zip_t *openArchive(const QString &path, int &error)
{
    const QByteArray encodedPath = QFile::encodeName(path);
    zip_t *opened = Zip().open(encodedPath.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // The consistency check refuses an archive with two entries of one name outright. Such an
    // archive is read without it: every entry is still read whole and checksummed, and the
    // later entries of a name are skipped.
    if (!opened && error == ZIP_ER_EXISTS)
        opened = Zip().open(encodedPath.constData(), ZIP_RDONLY, &error);
    return opened;
}

// None when the archive's directory cannot be read at `index`.
std::optional<StoredEntry> storedEntry(zip_t *archive, zip_uint64_t index)
{
    zip_stat_t stat;
    Zip().stat_init(&stat);
    if (Zip().stat_index(archive, index, 0, &stat) != 0 || !stat.name)
        return std::nullopt;
    const QString name = QString::fromUtf8(stat.name);
    return StoredEntry{name, kindOf(archive, index, name), stat.encryption_method != ZIP_EM_NONE,
                       Zip().compression_method_supported(stat.comp_method, 0) != 0, stat.size};
}

} // namespace

bool AcceptedEntries::Holds(const QString &target) const
{
    return m_places.contains(fileKey(target));
}

void AcceptedEntries::Add(const QString &target, qint64 size)
{
    m_places.insert(fileKey(target));
    m_bytes += size;
}

QString SkipReasonFor(const StoredEntry &entry, const TargetVerdict &verdict,
                      const AcceptedEntries &accepted)
{
    const bool isFolder = entry.Kind == ArchiveEntryKind::Folder;
    if (entry.Kind == ArchiveEntryKind::SymLink)
        return QStringLiteral("symbolic link");
    if (entry.Kind == ArchiveEntryKind::Special)
        return QStringLiteral("device or other special file");
    if (entry.Encrypted)
        return QStringLiteral("encrypted");
    if (!isFolder && !entry.KnownCompression)
        return QStringLiteral("compressed by an unknown method");
    if (isFolder && entry.Size != 0)
        return QStringLiteral("a folder entry that holds data");
    if (entry.Size > quint64(RestoreArchive::MaxEntryBytes))
        return QStringLiteral("larger than 256 MB");
    if (!verdict.SkipReason.isEmpty())
        return verdict.SkipReason;
    if (accepted.Holds(verdict.Target))
        return QStringLiteral("an earlier entry has the same place");
    if (accepted.Bytes() + qint64(entry.Size) > RestoreArchive::MaxTotalBytes)
        return QStringLiteral("past 1 GB of restored data");
    return {};
}

RestoreArchive::RestoreArchive(zip *archive, QString path, RestoreTargets targets)
    : m_zip(archive), m_path(std::move(path)), m_targets(std::move(targets))
{}

RestoreArchive::~RestoreArchive()
{
    Zip().discard(m_zip);
}

RestoreOpenResult RestoreArchive::Open(const QString &archivePath, const RestoreTargets &targets)
{
    if (!QFileInfo(targets.Folder).isAbsolute())
        return {nullptr, QStringLiteral("The project has not been saved yet.")};
    if (QString error; !Internal::LoadLibZip(&error))
        return {nullptr, error};
    int openError = 0;
    zip_t *opened = openArchive(archivePath, openError);
    if (!opened)
        return {nullptr, openErrorText(archivePath, openError)};
    std::unique_ptr<RestoreArchive> archive(new RestoreArchive(opened, archivePath, targets));
    if (QString error = archive->screenEntries(); !error.isEmpty())
        return {nullptr, error};
    archive->yieldFilesToFolders();
    if (QString error = archive->checkData(); !error.isEmpty())
        return {nullptr, error};
    return {std::move(archive), QString()};
}

QString RestoreArchive::screenEntries()
{
    AcceptedEntries accepted;
    const zip_int64_t count = Zip().get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::optional<StoredEntry> entry = storedEntry(m_zip, zip_uint64_t(i));
        if (!entry)
            return damagedText(m_path, QString::number(i), ZipErrorText(m_zip));
        const bool isFolder = entry->Kind == ArchiveEntryKind::Folder;
        const TargetVerdict verdict = JudgeEntryName(entry->Name, isFolder, m_targets);
        if (const QString reason = SkipReasonFor(*entry, verdict, accepted); !reason.isEmpty()) {
            m_skipped.push_back({entry->Name, reason});
            continue;
        }
        accepted.Add(verdict.Target, qint64(entry->Size));
        m_entries.push_back({zip_uint64_t(i), entry->Name, verdict.Target, verdict.Place,
                             qint64(entry->Size), isFolder});
    }
    m_totalBytes = accepted.Bytes();
    return {};
}

// A file whose place another entry needs as a folder ("drivers" beside "drivers/uart.c") would
// make one of them fail half-way; the file gives way.
void RestoreArchive::yieldFilesToFolders()
{
    QSet<QString> neededFolders;
    for (const RestoreEntry &entry : m_entries) {
        for (QString folder = QFileInfo(entry.Target).path();
             IsBelowFolder(m_targets.Folder, folder); folder = QFileInfo(folder).path())
            neededFolders.insert(fileKey(folder));
    }
    std::erase_if(m_entries, [&](const RestoreEntry &entry) {
        if (entry.IsFolder || !neededFolders.contains(fileKey(entry.Target)))
            return false;
        m_totalBytes -= entry.Size;
        m_skipped.push_back(
            {entry.StoredName, QStringLiteral("other entries need a folder of that name")});
        return true;
    });
}

QString RestoreArchive::checkData() const
{
    for (const RestoreEntry &entry : m_entries) {
        if (entry.IsFolder)
            continue;
        if (const QString error = readEntry(m_zip, entry, {}); !error.isEmpty())
            return damagedText(m_path, entry.StoredName, error);
    }
    return {};
}

namespace {

// The folders files are being written into, each opened once by a walk that follows no link,
// with the names the archive writes in each.
class OpenFolders
{
public:
    // Small enough for any limit of open files; past it the files written so far are replaced
    // before more folders are opened.
    static constexpr std::size_t kMaxOpen = 256;

    explicit OpenFolders(const std::vector<RestoreEntry> &entries)
    {
        for (const RestoreEntry &entry : entries) {
            if (!entry.IsFolder)
                m_names[folderKey(entry)].insert(entry.Place.Steps.constLast());
        }
    }

    bool Full() const { return m_open.size() >= kMaxOpen; }

    // The folder the file entry goes into, made where missing; an empty text or why it cannot be
    // reached. Reached the first time, it loses the temporaries a killed restore left there.
    std::pair<const FolderFd *, QString> Reach(const RestoreEntry &entry)
    {
        const QString key = folderKey(entry);
        if (const auto open = m_open.find(key); open != m_open.end())
            return {&open->second, QString()};
        const QStringList &steps = entry.Place.Steps;
        FolderWalk walk = WalkFolders(entry.Place.Base, steps.mid(0, steps.size() - 1), true);
        if (!walk.Conflict.isEmpty())
            return {nullptr, walk.Conflict};
        RemoveWriterTemporaries(walk.Folder, m_names.value(key));
        return {&m_open.emplace(key, std::move(walk.Folder)).first->second, QString()};
    }

    std::vector<int> Handles() const
    {
        std::vector<int> handles;
        for (const auto &[key, folder] : m_open)
            handles.push_back(folder.Get());
        return handles;
    }

    void Close() { m_open.clear(); }

private:
    static QString folderKey(const RestoreEntry &entry) { return QFileInfo(entry.Target).path(); }

    std::map<QString, FolderFd> m_open;
    QHash<QString, QSet<QString>> m_names;
};

// A file written to its temporary and waiting for the durable step and its rename.
struct PendingFile
{
    const RestoreEntry *Entry;
    std::unique_ptr<NoFollowFileWriter> File;
    bool Replaced = false;
};

// Renames on a few threads: each rename frees the old file's blocks, which on a file system that
// discards freed blocks waits for the device, and the devices take many requests at once.
void replaceAll(std::vector<PendingFile> &pending)
{
    std::atomic_size_t next = 0;
    auto replaceNext = [&] {
        for (std::size_t i = next++; i < pending.size(); i = next++)
            pending[i].Replaced = pending[i].File->Replace();
    };
    const std::size_t helpers = std::min<std::size_t>(
        pending.size() / 64, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::min<std::size_t>(helpers, 7); ++i)
        threads.emplace_back(replaceNext);
    replaceNext();
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

RestoreOutcome RestoreArchive::Extract(const ArchiveProgress &progress,
                                       const std::atomic_bool *cancelled)
{
    RestoreOutcome outcome;
    outcome.Skipped = m_skipped;
    qint64 done = 0;
    int shown = -1;
    auto report = [&](int percent) {
        if (progress && percent != shown) {
            shown = percent;
            progress(percent);
        }
    };
    auto fail = [&](const RestoreEntry &entry, const QString &error) {
        outcome.Failed.push_back({entry.Target, error});
    };
    auto isCancelled = [&] {
        return cancelled && cancelled->load();
    };

    OpenFolders folders(m_entries);
    std::vector<PendingFile> pending;
    // One durable step for all the files written, then each replaces its old file at once: a
    // crash leaves every file wholly old or wholly new, and a file is never new before its data
    // is on the disk.
    auto replacePending = [&] {
        const QString syncError = SyncFileSystems(folders.Handles());
        if (syncError.isEmpty())
            replaceAll(pending);
        for (PendingFile &file : pending) {
            if (!syncError.isEmpty()) {
                file.File->Cancel();
                fail(*file.Entry, QStringLiteral("cannot be written to the disk: ") + syncError);
            } else if (!file.Replaced) {
                fail(*file.Entry, file.File->ErrorString());
            } else {
                outcome.Written.append(file.Entry->Target);
            }
        }
        pending.clear();
        folders.Close();
    };

    report(0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const RestoreEntry &entry = m_entries[i];
        if (isCancelled()) {
            outcome.NotReached = qsizetype(m_entries.size() - i);
            break;
        }
        if (const TargetVerdict now = JudgeEntryName(entry.StoredName, entry.IsFolder, m_targets);
            now.Target != entry.Target) {
            outcome.Skipped.push_back({entry.StoredName, now.SkipReason});
            done += entry.Size;
            continue;
        }
        if (entry.IsFolder) {
            if (const FolderWalk walk = WalkFolders(entry.Place.Base, entry.Place.Steps, true);
                !walk.Conflict.isEmpty())
                fail(entry, walk.Conflict);
            continue;
        }
        if (folders.Full())
            replacePending();
        const auto [folder, conflict] = folders.Reach(entry);
        if (!folder) {
            fail(entry, conflict);
            done += entry.Size;
            continue;
        }
        const QString name = entry.Place.Steps.constLast();
        if (const NameKind kind = KindInFolder(*folder, name);
            kind != NameKind::Absent && kind != NameKind::File) {
            fail(entry, kind == NameKind::SymLink ? QStringLiteral("leads through a symbolic link")
                                                  : QStringLiteral("no longer a plain file"));
            done += entry.Size;
            continue;
        }
        auto file = std::make_unique<NoFollowFileWriter>(*folder, name);
        if (!file->Open()) {
            fail(entry, file->ErrorString());
            done += entry.Size;
            continue;
        }
        const qint64 before = done;
        QString writeError;
        const QString error = readEntry(m_zip, entry, [&](const char *data, qint64 size) {
            if (isCancelled())
                return false;
            if (!file->Write(data, size)) {
                writeError = file->ErrorString();
                return false;
            }
            done += size;
            report(m_totalBytes > 0 ? int(done * 100 / m_totalBytes) : 100);
            return true;
        });
        if (!error.isEmpty()) {
            file->Cancel();
            if (isCancelled()) {
                outcome.NotReached = qsizetype(m_entries.size() - i);
                break;
            }
            fail(entry, writeError.isEmpty() ? error : writeError);
            done = before + entry.Size;
            continue;
        }
        if (!file->Finish()) {
            fail(entry, file->ErrorString());
            continue;
        }
        pending.push_back({&entry, std::move(file)});
    }
    // Cancelled, the files written before still replace theirs.
    replacePending();
    if (outcome.NotReached == 0)
        report(100);
    return outcome;
}

QString RestoreReportHtml(const RestoreOutcome &outcome)
{
    QString text;
    if (outcome.NotReached > 0)
        text += QStringLiteral("The restore was cancelled: %1 archive entries have not been "
                               "restored.\r\n")
                    .arg(outcome.NotReached);
    if (!outcome.Skipped.empty()) {
        QStringList lines;
        for (const SkippedEntry &entry : outcome.Skipped)
            lines.append(entry.StoredName.toHtmlEscaped() + QStringLiteral(" (") +
                         entry.Reason.toHtmlEscaped() + u')');
        text += QStringLiteral("These archive entries have not been restored:\r\n\r\n"
                               "<FONT color=\"clMaroon\">") +
                listLines(lines) + QStringLiteral("</FONT>");
    }
    if (!outcome.Failed.empty()) {
        QStringList lines;
        for (const RestoreFailure &failure : outcome.Failed)
            lines.append(failure.Target.toHtmlEscaped() + QStringLiteral(": ") +
                         failure.Error.toHtmlEscaped());
        if (!outcome.Skipped.empty())
            text += QStringLiteral("\r\n");
        text += QStringLiteral("These files could not be written and are as they were:\r\n\r\n"
                               "<FONT color=\"clRed\">") +
                listLines(lines) + QStringLiteral("</FONT>");
    }
    return text;
}

} // namespace Quilor
