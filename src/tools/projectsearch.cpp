#include "tools/projectsearch.h"

#include "editor/textfile.h"
#include "shell/filenames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace Quilor {

namespace {

bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

const QString *unsavedText(const QHash<QString, QString> &unsaved, const QString &path)
{
    const auto exact = unsaved.constFind(path);
    if (exact != unsaved.constEnd())
        return &exact.value();
    for (auto it = unsaved.constBegin(); it != unsaved.constEnd(); ++it) {
        if (SameFileName(QDir::cleanPath(it.key()), path))
            return &it.value();
    }
    return nullptr;
}

// The file's text, or why it is not searched.
std::optional<QString> readSearchable(const QString &path, QList<SkippedFile> &skipped)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        skipped.append({path, SkipReason::Unreadable, file.errorString()});
        return std::nullopt;
    }
    if (file.size() > kMaxSearchFileBytes) {
        skipped.append({path, SkipReason::TooLarge, {}});
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        skipped.append({path, SkipReason::Unreadable, file.errorString()});
        return std::nullopt;
    }
    if (QByteArrayView(bytes).first(std::min(bytes.size(), kBinaryProbeBytes)).contains('\0')) {
        skipped.append({path, SkipReason::Binary, {}});
        return std::nullopt;
    }
    return DecodeText(bytes).text;
}

void searchText(const QString &path, QStringView text, TextMatcher &matcher,
                const std::atomic<bool> *cancel, QList<ProjectSearchHit> &hits)
{
    // A final line end opens no line of its own ("^" finds no row after it).
    matcher.setText(text);
    const qsizetype end = text.endsWith(u'\n') ? text.size() - 1 : text.size();
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype counted = 0; // line ends before this are in `line`
    qsizetype pos = 0;
    while (pos <= end && !cancelled(cancel)) {
        const std::optional<TextMatch> match = matcher.next(pos, text.size());
        if (!match || match->start > end)
            break;
        const QStringView between = text.sliced(counted, match->start - counted);
        if (const qsizetype breaks = between.count(u'\n')) {
            line += int(breaks);
            lineStart = counted + between.lastIndexOf(u'\n') + 1;
        }
        counted = match->start;
        qsizetype lineEnd = text.indexOf(u'\n', match->start);
        if (lineEnd < 0)
            lineEnd = text.size();
        QStringView shown = text.sliced(lineStart, lineEnd - lineStart);
        if (shown.endsWith(u'\r'))
            shown.chop(1);
        hits.append({path, line, int(match->start - lineStart) + 1,
                     shown.first(std::min(shown.size(), kMaxHitLineText)).toString()});
        pos = lineEnd + 1;
    }
}

} // namespace

const ProjectSearchHit *HitAt(const ProjectSearchResult &result, const QString &file, int line)
{
    const QString wanted = QDir::cleanPath(file);
    for (const ProjectSearchHit &hit : result.hits) {
        if (hit.line == line && SameFileName(QDir::cleanPath(hit.file), wanted))
            return &hit;
    }
    return nullptr;
}

ProjectSearchResult SearchProjectFiles(const ProjectSearchRequest &request,
                                       const std::atomic<bool> *cancel,
                                       const std::function<void(int, int)> &progress)
{
    ProjectSearchResult result;
    TextMatcher matcher(request.pattern);
    if (!matcher.isValid()) {
        result.patternError = matcher.errorString();
        return result;
    }
    const int total = int(request.files.size());
    for (int i = 0; i < total; ++i) {
        if (cancelled(cancel)) {
            result.cancelled = true;
            return result;
        }
        const QString path = QDir::cleanPath(request.files[i]);
        if (const QString *unsaved = unsavedText(request.unsavedTexts, path)) {
            searchText(path, *unsaved, matcher, cancel, result.hits);
        } else if (const std::optional<QString> text = readSearchable(path, result.skipped)) {
            searchText(path, *text, matcher, cancel, result.hits);
        }
        ++result.filesSearched;
        if (progress)
            progress(i + 1, total);
    }
    return result;
}

ProjectSearch::ProjectSearch(QObject *parent) : QObject(parent)
{}

ProjectSearch::~ProjectSearch()
{
    stopWorker();
}

void ProjectSearch::stopWorker()
{
    if (!m_worker)
        return;
    m_cancel = true;
    m_worker->wait();
    m_worker.reset();
}

void ProjectSearch::Start(ProjectSearchRequest request)
{
    stopWorker();
    m_cancel = false;
    m_running = true;
    const quint64 generation = ++m_generation;
    m_worker.reset(QThread::create([this, generation, request = std::move(request)] {
        // Progress is handed over at most every 20 ms, so a fast search does not flood the
        // receiving thread; the last file always reports.
        QElapsedTimer sinceReport;
        sinceReport.start();
        const auto onProgress = [&](int done, int total) {
            if (done != total && sinceReport.elapsed() < 20)
                return;
            sinceReport.restart();
            QMetaObject::invokeMethod(
                this,
                [this, generation, done, total] {
                    if (generation == m_generation)
                        emit progress(done, total);
                },
                Qt::QueuedConnection);
        };
        ProjectSearchResult result = SearchProjectFiles(request, &m_cancel, onProgress);
        QMetaObject::invokeMethod(
            this,
            [this, generation, result = std::move(result)] {
                if (generation != m_generation)
                    return;
                m_running = false;
                emit finished(result);
            },
            Qt::QueuedConnection);
    }));
    m_worker->start();
}

void ProjectSearch::Cancel()
{
    m_cancel = true;
}

} // namespace Quilor
