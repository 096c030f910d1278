#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace Quilor {

// A percentage, 0 to 100, reported while an archive is written or read.
using ArchiveProgress = std::function<void(int percent)>;

// One file to store: `StoredName` is its name inside the archive ("/" separators), `FilePath`
// the file on disk.
struct ArchiveItem
{
    QString StoredName;
    QString FilePath;
};

struct ArchiveWriteResult
{
    bool Ok = false;
    QString Error;           // why nothing was written, when !Ok
    QStringList StoredNames; // every entry of the archive as written, in archive order
};

// Adds the items to the ZIP archive at `archivePath`, creating it when it does not exist; an item
// whose name is already in the archive replaces that entry. The archive is written to a temporary
// file beside it and renamed into place only when every byte is out, so on failure the old
// archive (or no archive) stays and no temporary file is left. An existing file that is not a
// ZIP archive is an error and stays untouched. With no items and no archive, nothing is written.
ArchiveWriteResult WriteArchive(const QString &archivePath, const std::vector<ArchiveItem> &items,
                                const ArchiveProgress &progress = {});

} // namespace Quilor
