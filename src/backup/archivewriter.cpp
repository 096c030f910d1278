/*
 * Adds files to a ZIP archive through libzip, which has to load before any call through Zip().
 * Items are only queued at first; their data is read and compressed in the closing call, which
 * also drives the progress reports. A failure once the archive is open discards the handle and
 * returns the error text.
 */
#include "backup/archivewriter.h"

#include "backup/ziperror.h"

#include <QFile>

namespace Quilor {

using Internal::Zip;
using Internal::ZipErrorText;

namespace {

struct ProgressState
{
    const ArchiveProgress *report;
    // Starts outside 0 to 100 so that a first report of 0 still gets through.
    int last = -1;
};

void reportProgress(zip_t *, double fraction, void *state)
{
    auto *s = static_cast<ProgressState *>(state);
    // Rounds to the nearest percent: 0.126 gives 13.
    const int percent = qBound(0, int(fraction * 100.0 + 0.5), 100);
    if (percent != s->last) {
        s->last = percent;
        (*s->report)(percent);
    }
}

} // namespace

ArchiveWriteResult WriteArchive(const QString &archivePath, const std::vector<ArchiveItem> &items,
                                const ArchiveProgress &progress)
{
    ArchiveWriteResult result;
    if (!Internal::LoadLibZip(&result.Error))
        return result;
    int openError = 0;
    // libzip writes the whole archive on zip_close into a temporary file in the same folder and
    // renames it over the old one only after the last byte; a failure removes the temporary.
    zip_t *archive = Zip().open(QFile::encodeName(archivePath).constData(), ZIP_CREATE, &openError);
    if (!archive) {
        result.Error = ZipErrorText(openError);
        return result;
    }
    // The message is built before the call, while the handle it is read from still exists.
    auto fail = [&](const QString &error) {
        result.Error = error;
        Zip().discard(archive);
        return result;
    };
    for (const ArchiveItem &item : items) {
        zip_source_t *source =
            Zip().source_file(archive, QFile::encodeName(item.FilePath).constData(), 0, -1);
        if (!source)
            return fail(item.FilePath + QStringLiteral(": ") + ZipErrorText(archive));
        if (Zip().file_add(archive, item.StoredName.toUtf8().constData(), source,
                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns a source only once file_add succeeds; until then it must be freed
            // here.
            Zip().source_free(source);
            return fail(item.StoredName + QStringLiteral(": ") + ZipErrorText(archive));
        }
    }
    // Names are collected now because a successful close frees the handle.
    const zip_int64_t count = Zip().get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char *name = Zip().get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            result.StoredNames.append(QString::fromUtf8(name));
    }
    ProgressState state{&progress};
    if (progress)
        Zip().register_progress_callback_with_state(archive, 0.01, reportProgress, nullptr, &state);
    // A failed close leaves the handle open, so it still needs the discard.
    if (Zip().close(archive) != 0)
        return fail(ZipErrorText(archive));
    result.Ok = true;
    return result;
}

} // namespace Quilor
