/*
 * Compares, splits and rewrites path text; no file has to exist. RelativePath and ExpandPath go
 * opposite ways between a full path and one written against a folder, and RelativePath finds the
 * shared folders with SameFileName, so they follow the platform's letter-case rule.
 */
#include "shell/filenames.h"

#include <QDir>
#include <QStringList>

namespace Quilor {

namespace {

constexpr Qt::CaseSensitivity kFileNameCase =
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

} // namespace

bool SameFileName(const QString &a, const QString &b)
{
    return a.compare(b, kFileNameCase) == 0;
}

bool HasExtension(const QString &path, QStringView extension)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot counts, so a file named ".c" has the extension ".c"; "x.tar.gz" has ".gz"
    // alone.
    return dot >= 0 && QStringView(name).mid(dot).compare(extension, Qt::CaseInsensitive) == 0;
}

QString FileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString RelativePath(const QString &folder, const QString &path)
{
    const QStringList from = QDir::cleanPath(folder).split(u'/', Qt::SkipEmptyParts);
    const QStringList to = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    // The last element of `to` is the file name itself and never counts as a shared folder.
    qsizetype shared = 0;
    while (shared < from.size() && shared + 1 < to.size() && SameFileName(from[shared], to[shared]))
        ++shared;
    // For "/a/b/c" and "/a/d/x.c" one folder is shared, so two steps up and the rest give
    // "../../d/x.c".
    QString result;
    for (qsizetype i = shared; i < from.size(); ++i)
        result += QStringLiteral("../");
    result += to.mid(shared).join(u'/');
    return result;
}

QString ExpandPath(const QString &folder, const QString &path)
{
    QString unified = path;
    // Done before QDir sees the path, since on Linux a backslash is an ordinary character of a
    // name.
    unified.replace(u'\\', u'/');
    return QDir::cleanPath(QDir(folder).absoluteFilePath(unified));
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace Quilor
