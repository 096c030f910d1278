#include "tools/projectsearch.h"

#include "editor/textfile.h"
#include "shell/filenames.h"
#include "tools/bytematcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Quilor {

namespace {

// A null pointer means the search cannot be cancelled. Relaxed order is enough, as the flag
// announces no other data.
bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The quick lookup needs a key equal to the cleaned path; failing that, the keys are cleaned and
// compared one by one. The pointer leads into `unsaved`, which must outlive its use.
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

// What the search of one file gave.
struct FileOutcome
{
    QList<ProjectSearchHit> hits;
    std::optional<SkippedFile> skipped;
};

// The file's bytes, or why it is not searched.
std::optional<QByteArray> readSearchable(const QString &path, FileOutcome &outcome)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.skipped = {path, SkipReason::Unreadable, file.errorString()};
        return std::nullopt;
    }
    if (file.size() > kMaxSearchFileBytes) {
        outcome.skipped = {path, SkipReason::TooLarge, {}};
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        outcome.skipped = {path, SkipReason::Unreadable, file.errorString()};
        return std::nullopt;
    }
    if (QByteArrayView(bytes).first(std::min(bytes.size(), kBinaryProbeBytes)).contains('\0')) {
        outcome.skipped = {path, SkipReason::Binary, {}};
        return std::nullopt;
    }
    return bytes;
}

// Walks the matches in `text` (a QStringView or a QByteArrayView), one row per line at its first
// match: `find(from)` gives the start of the next match at or after `from`, `row(line,
// lineStart, matchStart, lineEnd)` makes the row. A final line end opens no line of its own ("^"
// finds no row after it).
template <typename View, typename LineFeed, typename Find, typename Row>
void forEachHitLine(View text, LineFeed lineFeed, const std::atomic<bool> *cancel, Find find,
                    Row row)
{
    const qsizetype end = text.endsWith(lineFeed) ? text.size() - 1 : text.size();
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype counted = 0; // line ends before this are in `line`
    qsizetype pos = 0;
    while (pos <= end && !cancelled(cancel)) {
        const std::optional<qsizetype> start = find(pos);
        if (!start || *start > end)
            break;
        const View between = text.sliced(counted, *start - counted);
        if (const qsizetype breaks = between.count(lineFeed)) {
            line += int(breaks);
            lineStart = counted + between.lastIndexOf(lineFeed) + 1;
        }
        counted = *start;
        qsizetype lineEnd = text.indexOf(lineFeed, *start);
        if (lineEnd < 0)
            lineEnd = text.size();
        row(line, lineStart, *start, lineEnd);
        pos = lineEnd + 1;
    }
}

// Where a file's hits go, each with its line as the request wants it shown.
struct HitSink
{
    const QString &path;
    bool trimLines;
    QList<ProjectSearchHit> &hits;

    void add(int line, qsizetype offset, QString shown)
    {
        // The line is cut before it is trimmed; an unshared text is trimmed in place.
        hits.append({path, line, int(offset) + 1,
                     trimLines ? std::move(shown).trimmed() : std::move(shown)});
    }
};

void searchText(QStringView text, TextMatcher &matcher, const std::atomic<bool> *cancel,
                HitSink &sink)
{
    matcher.setText(text);
    const auto find = [&](qsizetype from) -> std::optional<qsizetype> {
        const std::optional<TextMatch> match = matcher.next(from, text.size());
        return match ? std::optional(match->start) : std::nullopt;
    };
    forEachHitLine(text, u'\n', cancel, find,
                   [&](int line, qsizetype lineStart, qsizetype start, qsizetype lineEnd) {
                       QStringView shown = text.sliced(lineStart, lineEnd - lineStart);
                       if (shown.endsWith(u'\r'))
                           shown.chop(1);
                       sink.add(line, start - lineStart,
                                shown.first(std::min(shown.size(), kMaxHitLineText)).toString());
                   });
}

// The UTF-16 units that the valid UTF-8 `bytes` decode to.
qsizetype utf16Length(QByteArrayView bytes)
{
    qsizetype units = 0;
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        units += (byte & 0xC0) != 0x80; // a character starts
        units += byte >= 0xF0;          // beyond the BMP: a surrogate pair
    }
    return units;
}

// Only the lines with a match are decoded.
void searchBytes(const TextBytes &text, ByteMatcher &matcher, const std::atomic<bool> *cancel,
                 HitSink &sink)
{
    matcher.setText(text.text);
    const bool multiByte = text.spelling == TextBytes::Spelling::Utf8;
    // As the file is read: a byte-order mark that starts a line is a character.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const auto find = [&](qsizetype from) -> std::optional<qsizetype> {
        const std::optional<ByteMatch> match = matcher.next(from);
        return match ? std::optional(match->start) : std::nullopt;
    };
    forEachHitLine(
        text.text, '\n', cancel, find,
        [&](int line, qsizetype lineStart, qsizetype start, qsizetype lineEnd) {
            QByteArrayView shown = text.text.sliced(lineStart, lineEnd - lineStart);
            if (shown.endsWith('\r'))
                shown.chop(1);
            if (!multiByte) {
                sink.add(line, start - lineStart,
                         QString::fromLatin1(shown.first(std::min(shown.size(), kMaxHitLineText))));
                return;
            }
            // The shown units lie in the first 3 bytes per unit, and the character
            // holding the last of them ends within 4 more.
            QString decoded = utf8.decode(shown.first(std::min(shown.size(), 4 * kMaxHitLineText)));
            decoded.truncate(kMaxHitLineText);
            const qsizetype column = utf16Length(text.text.sliced(lineStart, start - lineStart));
            sink.add(line, column, std::move(decoded));
        });
}

// Text matchers for the tasks that need the decoded text, each used by one task at a time and
// compiled once per thread rather than once per file.
class MatcherPool
{
public:
    explicit MatcherPool(const SearchPattern &pattern) : m_pattern(pattern) {}

    std::unique_ptr<TextMatcher> take()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                std::unique_ptr<TextMatcher> matcher = std::move(m_free.back());
                m_free.pop_back();
                return matcher;
            }
        }
        return std::make_unique<TextMatcher>(m_pattern);
    }
    void give(std::unique_ptr<TextMatcher> matcher)
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(matcher));
    }

private:
    const SearchPattern &m_pattern;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<TextMatcher>> m_free;
};

void searchDecoded(QStringView text, MatcherPool &matchers, const std::atomic<bool> *cancel,
                   HitSink &sink)
{
    std::unique_ptr<TextMatcher> matcher = matchers.take();
    searchText(text, *matcher, cancel, sink);
    matchers.give(std::move(matcher));
}

FileOutcome searchFile(const QString &path, const ProjectSearchRequest &request,
                       MatcherPool &matchers, const std::atomic<bool> *cancel)
{
    FileOutcome outcome;
    HitSink sink{path, request.trimLines, outcome.hits};
    if (const QString *unsaved = unsavedText(request.unsavedTexts, path)) {
        searchDecoded(*unsaved, matchers, cancel, sink);
        return outcome;
    }
    const std::optional<QByteArray> bytes = readSearchable(path, outcome);
    if (!bytes)
        return outcome;
    const TextBytes text = ClassifyTextBytes(*bytes);
    ByteMatcher matcher(request.pattern, text.spelling);
    if (matcher.canSearch(text.text))
        searchBytes(text, matcher, cancel, sink);
    else
        searchDecoded(DecodeText(*bytes).text, matchers, cancel, sink);
    return outcome;
}

// One file's place in a search: a thread pool task and the calling thread both offer to search
// it, the first to claim it does.
struct FileSlot
{
    std::atomic<bool> claimed = false;
    bool done = false;     // under the search's mutex
    bool searched = false; // false: a cancel came first
    FileOutcome outcome;
};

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
    MatcherPool matchers(request.pattern);
    {
        std::unique_ptr<TextMatcher> matcher = matchers.take();
        if (!matcher->isValid()) {
            result.patternError = matcher->errorString();
            return result;
        }
        matchers.give(std::move(matcher));
    }
    const int total = int(request.files.size());
    std::vector<FileSlot> fileSlots(static_cast<size_t>(total));
    std::mutex mutex;
    std::condition_variable changed;
    int queued = total;                // pool tasks not yet returned, under `mutex`
    std::atomic<bool> stopped = false; // the outcomes are no longer taken
    const auto searchSlot = [&](int i) {
        FileSlot &slot = fileSlots[size_t(i)];
        if (!stopped.load(std::memory_order_relaxed) && !cancelled(cancel)) {
            slot.outcome = searchFile(QDir::cleanPath(request.files[i]), request, matchers, cancel);
            slot.searched = true;
        }
        const std::lock_guard lock(mutex);
        slot.done = true;
        changed.notify_all();
    };
    QThreadPool &pool = *QThreadPool::globalInstance();
    for (int i = 0; i < total; ++i) {
        pool.start([&, i] {
            if (!fileSlots[size_t(i)].claimed.exchange(true))
                searchSlot(i);
            const std::lock_guard lock(mutex);
            if (--queued == 0)
                changed.notify_all();
        });
    }
    // The outcomes are taken in the files' order; a file no task has started yet is searched
    // here, so the calling thread never waits on a queue.
    for (int i = 0; i < total; ++i) {
        if (cancelled(cancel)) {
            result.cancelled = true;
            break;
        }
        FileSlot &slot = fileSlots[size_t(i)];
        if (!slot.claimed.exchange(true)) {
            searchSlot(i);
        } else {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slot.done; });
        }
        if (!slot.searched) {
            result.cancelled = true;
            break;
        }
        result.hits.append(std::move(slot.outcome.hits));
        if (slot.outcome.skipped)
            result.skipped.append(std::move(*slot.outcome.skipped));
        ++result.filesSearched;
        if (progress)
            progress(i + 1, total);
    }
    stopped = true;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queued == 0; });
    return result;
}

ProjectSearch::ProjectSearch(QObject *parent) : QObject(parent)
{}

ProjectSearch::~ProjectSearch()
{
    // The worker uses `this` and m_cancel, so it must have ended before the members are destroyed.
    stopWorker();
}

void ProjectSearch::stopWorker()
{
    if (!m_worker)
        return;
    // Set before waiting, or wait() would last for the rest of the search. The worker only posts
    // queued calls and never waits for this thread, so the two cannot block each other.
    m_cancel = true;
    m_worker->wait();
    m_worker.reset();
}

void ProjectSearch::Start(ProjectSearchRequest request)
{
    stopWorker();
    // Reset after the old worker has ended; any earlier and that worker could miss the request to
    // stop.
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
                // Cleared before the signal, so a slot that calls Start() does not have its new
                // search marked as not running.
                m_running = false;
                emit finished(result);
            },
            Qt::QueuedConnection);
    }));
    m_worker->start();
}

void ProjectSearch::Cancel()
{
    // Returns at once and leaves the generation alone, so `finished` still arrives, with the hits
    // gathered so far.
    m_cancel = true;
}

} // namespace Quilor
