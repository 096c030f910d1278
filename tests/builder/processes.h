#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace Quilor::Test {

// True when the process has ended. A zombie counts as ended: in a container its reaper may never
// come, but it runs no more.
inline bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) == "Z";
}

// The processes still running whose command line names `path` (a test's own file, in its own
// temporary folder).
inline QList<qint64> processesNaming(const QString &path)
{
    QList<qint64> found;
    const QByteArray needle = path.toLocal8Bit();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle) &&
            !processGone(pid))
            found << pid;
    }
    return found;
}

} // namespace Quilor::Test
