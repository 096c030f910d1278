#pragma once

#include "tools/textmatcher.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace Quilor {

struct ProjectSearchRequest
{
    SearchPattern pattern;
    QStringList files; // full paths, searched in this order
    // Full path → the current text of a file open in a tab; searched instead of the file on disk.
    QHash<QString, QString> unsavedTexts;
    // The hits' lines without the white space around them (QString::trimmed), as a narrow column
    // shows them; trimmed by the search's threads rather than by the one that shows them.
    bool trimLines = false;
};

// One line that holds a match. Several matches on a line give one row, at the first.
struct ProjectSearchHit
{
    QString file;
    int line = 0;     // from 1
    int column = 0;   // from 1, of the first match on the line
    QString lineText; // without its line end, at most kMaxHitLineText characters, then trimmed
                      // when the request asks
};

enum class SkipReason
{
    Binary,    // a NUL byte in its first block
    TooLarge,  // over kMaxSearchFileBytes
    Unreadable // `error` says why
};

struct SkippedFile
{
    QString file;
    SkipReason reason = SkipReason::Unreadable;
    QString error;
};

struct ProjectSearchResult
{
    QList<ProjectSearchHit> hits;
    QList<SkippedFile> skipped;
    QString patternError;   // the regular expression does not compile: nothing was searched
    int filesSearched = 0;  // a cancel can cut the last one short
    bool cancelled = false; // the hits so far are kept
};

// The hit on `line` of `file` (a full path), or null.
const ProjectSearchHit *HitAt(const ProjectSearchResult &result, const QString &file, int line);

inline constexpr qint64 kMaxSearchFileBytes = qint64(64) << 20;
inline constexpr qsizetype kBinaryProbeBytes = 8192;
inline constexpr qsizetype kMaxHitLineText = 1000;

// Searches the files over the global thread pool, one task per file, the calling thread taking
// part; the hits come in the files' order and the call returns once every task has. `cancel` is
// read before each file and each hit; `progress` (files done, files in all) is called on the
// calling thread after each file, in order.
ProjectSearchResult SearchProjectFiles(const ProjectSearchRequest &request,
                                       const std::atomic<bool> *cancel = nullptr,
                                       const std::function<void(int, int)> &progress = {});

// Runs SearchProjectFiles on a worker thread and reports on the thread that owns this object.
// Only the newest run reports: Start while a run goes on cancels that one first.
class ProjectSearch : public QObject
{
    Q_OBJECT

public:
    explicit ProjectSearch(QObject *parent = nullptr);
    ~ProjectSearch() override; // cancels a run and waits for its thread

    void Start(ProjectSearchRequest request);
    void Cancel(); // the run stops soon and reports `finished` with `cancelled` set
    bool IsRunning() const { return m_running; }

signals:
    void progress(int done, int total);
    void finished(const Quilor::ProjectSearchResult &result);

private:
    void stopWorker();

    std::unique_ptr<QThread> m_worker;
    std::atomic<bool> m_cancel = false;
    quint64 m_generation = 0; // the run whose reports count
    bool m_running = false;
};

} // namespace Quilor
