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

// True when `path` stands in a command line as a whole name or as a folder of one: "/dev/pts/1"
// is not named by "/dev/pts/10".
inline bool namesPath(const QByteArray &cmdline, const QByteArray &path)
{
    for (qsizetype at = cmdline.indexOf(path); at >= 0; at = cmdline.indexOf(path, at + 1)) {
        const qsizetype after = at + path.size();
        if (after == cmdline.size() || cmdline[after] == '\0' || cmdline[after] == ':' ||
            cmdline[after] == '/')
            return true;
    }
    return false;
}

// The processes still running whose command line names `path` (a test's own file, in its own
// temporary folder, or its device double's port).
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
        if (cmdline.open(QIODevice::ReadOnly) && namesPath(cmdline.readAll(), needle) &&
            !processGone(pid))
            found << pid;
    }
    return found;
}

} // namespace Quilor::Test
