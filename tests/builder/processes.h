#pragma once

#include <QFile>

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

} // namespace Quilor::Test
