#include "editor/unsavedtexts.h"

#include "shell/atomicfile.h"

#include <QDir>
#include <QFileInfo>

namespace Quilor {

namespace {

// A name in `folder` that nothing has yet: the file's base name, the time and its extension.
QString freeName(const QDir &folder, const QString &name, const QDateTime &when)
{
    const QFileInfo info(name);
    const bool extension = !info.completeBaseName().isEmpty() && !info.suffix().isEmpty();
    const QString stem = (extension ? info.completeBaseName() : info.fileName()) + u'-' +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = extension ? u'.' + info.suffix() : QString();
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo(folder.filePath(candidate)).exists() ||
                    QFileInfo(folder.filePath(candidate)).isSymLink();
         ++n)
        candidate = stem + u'-' + QString::number(n) + suffix;
    return folder.filePath(candidate);
}

} // namespace

QList<KeptText> KeepUnsavedTexts(const QString &folder, const QList<UnsavedText> &texts,
                                 const QDateTime &when)
{
    QList<KeptText> kept;
    const bool made = QDir().mkpath(folder);
    for (const UnsavedText &unsaved : texts) {
        KeptText result{unsaved.Name, {}, {}};
        if (!made) {
            result.Error = QStringLiteral("cannot create the folder ") + folder;
        } else {
            const QString path = freeName(QDir(folder), unsaved.Name, when);
            if (WriteFileAtomically(path, unsaved.Bytes, &result.Error))
                result.KeptAs = path;
        }
        kept.append(result);
    }
    return kept;
}

QString KeptTextsNote(const QList<KeptText> &kept)
{
    QString note;
    for (const KeptText &text : kept) {
        note += text.KeptAs.isEmpty()
                    ? QStringLiteral("quilor: unsaved changes to %1 are lost: %2\n")
                          .arg(text.Name, text.Error)
                    : QStringLiteral("quilor: unsaved changes to %1 were kept in %2\n")
                          .arg(text.Name, text.KeptAs);
    }
    return note;
}

} // namespace Quilor
