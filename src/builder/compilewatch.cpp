#include "builder/compilewatch.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

namespace Quilor {

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    // /proc files report no size; one read of a bounded buffer is enough for stat and cmdline.
    constexpr qint64 kMostBytes = 64 * 1024;
    return file.open(QIODevice::ReadOnly) ? file.read(kMostBytes) : QByteArray();
}

// The processes' children, over all their threads (a child belongs to the thread that forked it).
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray list = readProcFile(tasks + u'/' + task + QStringLiteral("/children"));
        for (const QByteArray &word : list.split(' ')) {
            bool ok = false;
            const qint64 child = word.trimmed().toLongLong(&ok);
            if (ok && child > 0)
                children.append(child);
        }
    }
    return children;
}

// The process's start time in clock ticks since boot; none once it has ended.
std::optional<quint64> startTicks(qint64 pid)
{
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name in parentheses may hold blanks and parentheses: fields count from the last ')'.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    constexpr qsizetype kStartTimeField = 19; // field 22 of stat, counted from the state's
    bool ok = false;
    const quint64 ticks =
        fields.size() > kStartTimeField ? fields[kStartTimeField].toULongLong(&ok) : 0;
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

} // namespace

QString CompileWatch::LatestStarted(qint64 root) const
{
    struct Start
    {
        quint64 ticks = 0;
        qint64 pid = 0; // breaks ties within a tick: pids grow between wraps
        bool operator<(const Start &other) const
        {
            return ticks != other.ticks ? ticks < other.ticks : pid < other.pid;
        }
    };
    QHash<QString, Start> firstStart;
    QList<qint64> pending = childrenOf(root);
    // Bounded, so that a run which forks without end cannot hold the UI thread.
    constexpr qsizetype kMostProcesses = 4096;
    for (qsizetype i = 0; i < pending.size() && i < kMostProcesses; ++i) {
        const qint64 pid = pending[i];
        pending += childrenOf(pid);
        QByteArray cmdline = readProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmdline.replace('\0', ' ');
        const QString name = m_names.FirstIn(QString::fromLocal8Bit(cmdline));
        if (name.isEmpty())
            continue;
        const std::optional<quint64> ticks = startTicks(pid);
        if (!ticks)
            continue;
        const Start start{*ticks, pid};
        const auto known = firstStart.find(name);
        if (known == firstStart.end())
            firstStart.insert(name, start);
        else if (start < *known)
            *known = start;
    }
    QString latest;
    Start latestStart;
    for (auto it = firstStart.cbegin(); it != firstStart.cend(); ++it) {
        if (latest.isEmpty() || latestStart < it.value()) {
            latest = it.key();
            latestStart = it.value();
        }
    }
    return latest;
}

} // namespace Quilor
