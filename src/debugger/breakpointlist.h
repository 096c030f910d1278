#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Quilor {

// A breakpoint the user set: a source file (absolute, cleaned) and a line from 1.
struct Breakpoint
{
    QString File;
    int Line = 0;

    friend bool operator==(const Breakpoint &, const Breakpoint &) = default;
};

// What the user set up for debugging one project: breakpoints by file and line, and the watch
// expressions. The list lives as long as the program; the editor's margins and the debug session
// both follow it through its signals.
class BreakpointList : public QObject
{
    Q_OBJECT

public:
    explicit BreakpointList(QObject *parent = nullptr);

    const QList<Breakpoint> &Breakpoints() const { return m_breakpoints; }
    QList<int> LinesIn(const QString &file) const; // ascending
    bool Contains(const QString &file, int line) const;

    // Sets or removes the breakpoint at the line; returns whether one is set afterwards.
    bool Toggle(const QString &file, int line);
    void Add(const QString &file, int line);
    void Remove(const QString &file, int line);
    // The breakpoint moves to another line: gdb put it on the next line with code, or an edit
    // moved the line. A breakpoint already at `to` takes the place of the moved one.
    void Move(const QString &file, int from, int to);
    // The lines of the file's breakpoints after an edit, in the order LinesIn gave them before
    // (the editor's markers follow the text); a marker whose line was deleted is missing.
    void FollowEdit(const QString &file, const QList<int> &before, const QList<int> &after);

    const QStringList &Watches() const { return m_watches; }
    // False, changing nothing, for an empty expression or one gdb cannot take (a line break or
    // other control character, more than kMaxWatchLength characters).
    bool AddWatch(const QString &expression);
    void RemoveWatch(int index);
    bool ReplaceWatch(int index, const QString &expression);

    // Everything gone: another project is opened.
    void Clear();

    static bool IsAcceptableWatch(const QString &expression);
    static constexpr int kMaxWatchLength = 1000;

signals:
    void BreakpointAdded(const Breakpoint &breakpoint);
    void BreakpointRemoved(const Breakpoint &breakpoint);
    void BreakpointMoved(const Breakpoint &from, const Breakpoint &to);
    void WatchesChanged();
    // Anything a save would write has changed.
    void Modified();

private:
    qsizetype indexOf(const QString &file, int line) const;

    QList<Breakpoint> m_breakpoints; // in the order they were set
    QStringList m_watches;
};

} // namespace Quilor
