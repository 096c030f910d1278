/*
 * Keeps parsed statements as small records whose texts are numbers into one pool, and hands them
 * out as decoded copies. A parallel array gives each record a stamp. Stamps rise with the place in
 * the list and are not reused before Clear, so the tables for files, matches, classes and bases
 * hold stamps and survive removals that shift places. A lookup turns a stamp back into a place, or
 * into -1 once the statement is gone. SetCurrentFile must come before Append and SetOtherHalf,
 * which take their file from it.
 */
#include "insight/statementlist.h"

#include "insight/filekey.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace Quilor {

namespace {

// Asks FileKey to fold one capital letter and keeps the answer for the life of the process. When
// it is true, file texts need a second, folded number to be compared by.
bool fileNamesIgnoreCase()
{
    static const bool ignore = FileKey(QStringLiteral("A")) != QLatin1String("A");
    return ignore;
}

// A key that two names equal but for letter case always share: ASCII letters lowered, and one
// mark for every other character and for 'k' and 's', which the Kelvin sign and the long s
// fold to. Names that share a key are compared properly afterwards.
quint64 caseKey(QStringView name)
{
    quint64 hash = 14695981039346656037ull;
    for (const QChar c : name) {
        // "Tsk" and "tSK" both feed t, mark, mark into the hash and so share a key, while "Tak"
        // feeds t, a, mark.
        char16_t u = c.unicode() < 0x80 ? char16_t(QChar::toLower(c.unicode())) : 0xFFFF;
        if (u == u'k' || u == u's')
            u = 0xFFFF;
        hash = (hash ^ u) * 1099511628211ull;
    }
    return hash;
}

bool startsAt(QStringView text, qsizetype at, QStringView part)
{
    // The length test has to come first because sliced needs a range inside the text. A position
    // past the end makes the difference negative, which gives false.
    return text.size() - at >= part.size() && text.sliced(at, part.size()) == part;
}

bool bytesAt(QByteArrayView text, qsizetype at, QByteArrayView part)
{
    return text.size() - at >= part.size() && text.sliced(at, part.size()) == part;
}

} // namespace

// Functions, constructors and destructors share a group because SetOtherHalf may turn one into
// another, and the statement must still be found under its old key. Kinds that give -1 are neither
// chained nor matched.
int TStatementList::groupOf(quint8 kind)
{
    switch (TStatementKind(kind)) {
    case TStatementKind::Class:
        return 0;
    case TStatementKind::Function:
    case TStatementKind::Constructor:
    case TStatementKind::Destructor:
        return 1;
    default:
        return -1;
    }
}

// Text numbers stay below 2^31 (the pool would need more than 2 GB first), so the three parts
// fit one number.
quint64 TStatementList::matchKey(quint32 name, quint32 fileKey, int group)
{
    // Name 2, file 3 and group 1 give 2 * 2^33 + 7: the group takes bit 0, the file bits 1 to 31
    // and the name bits 33 and up.
    return quint64(name) << 33 | quint64(fileKey) << 1 | quint64(group);
}

// Only looks the key up. Where case is ignored, fileKey must have run for this text before, or the
// result is 0.
quint32 TStatementList::keyOf(quint32 fileText) const
{
    return fileNamesIgnoreCase() ? m_fileKeys.value(fileText) : fileText;
}

quint32 TStatementList::fileKey(quint32 fileText)
{
    if (Q_LIKELY(!fileNamesIgnoreCase()))
        return fileText;
    const auto found = m_fileKeys.constFind(fileText);
    if (found != m_fileKeys.constEnd())
        return found.value();
    // The folded name becomes a pool text of its own, so spellings that differ only in case end at
    // the same number.
    const quint32 key = m_texts.Add(FileKey(m_texts.Text(fileText)));
    m_fileKeys.insert(fileText, key);
    return key;
}

qint64 TStatementList::findFileKey(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    // Find adds nothing to the pool. A negative result means the name was never stored, so no
    // statement can belong to that file.
    return m_texts.Find(fileNamesIgnoreCase() ? FileKey(path) : path);
}

// The first place whose stamp is not below `stamp`. Searches start from the end and double their
// step, so a stamp near the end, where the current file's statements are, takes a few steps.
qsizetype TStatementList::lowerBoundStamp(quint64 stamp) const
{
    const quint64 *stamps = m_stamps.constData();
    qsizetype hi = m_stamps.size();
    qsizetype lo = 0;
    // With stamps 1 to 100 and 98 wanted, the probes are places 99, 97 and 93. Place 93 holds 94,
    // which is below 98, so the search is left with places 93 to 96, finds them all too small and
    // returns 97, the place of 98.
    for (qsizetype step = 1;; step *= 2) {
        const qsizetype probe = hi - step;
        if (probe <= 0)
            break;
        if (stamps[probe] < stamp) {
            lo = probe;
            break;
        }
        hi = probe;
    }
    // A stamp above the last one gives the list's size, so callers must test the result before
    // they read there.
    return std::lower_bound(stamps + lo, stamps + hi, stamp) - stamps;
}

qsizetype TStatementList::indexOfStamp(quint64 stamp) const
{
    const qsizetype i = lowerBoundStamp(stamp);
    // The tables may still hold stamps of removed statements. Such a stamp ends at the next higher
    // one, and the equality test turns that into -1.
    return i < m_stamps.size() && m_stamps[i] == stamp ? i : -1;
}

QString TStatementList::declText(const Record &r) const
{
    // The three codes stand for text that is stored nowhere, so changing a record's TypeText, Name
    // or Args would change its declaration text as well.
    switch (r.DeclText) {
    case kDeclSpaced:
        return m_texts.Text(r.TypeText) + u' ' + m_texts.Text(r.Name) + m_texts.Text(r.Args);
    case kDeclTwoSpaces:
        return m_texts.Text(r.TypeText) + u' ' + m_texts.Text(r.Name) + u' ' + m_texts.Text(r.Args);
    case kDeclJoined:
        return m_texts.Text(r.TypeText) + m_texts.Text(r.Name) + m_texts.Text(r.Args);
    default:
        return m_texts.Text(r.DeclText);
    }
}

// Most declaration texts are the type, the name and the argument part joined in one of three
// ways; those are not stored again.
quint32 TStatementList::declCode(QStringView decl, QStringView type, QStringView name,
                                 QStringView args)
{
    if (decl.isEmpty())
        return 0;
    // For type "int", name "foo" and arguments "(void)", "intfoo(void)" is joined, "int foo(void)"
    // is spaced and "int foo (void)" has two spaces. The sizes must agree too, so a declaration
    // with anything more after the arguments is stored whole.
    if (decl.startsWith(type)) {
        const qsizetype t = type.size();
        if (startsAt(decl, t, name) && decl.size() == t + name.size() + args.size() &&
            startsAt(decl, t + name.size(), args))
            return kDeclJoined;
        if (decl.size() > t && decl[t] == u' ' && startsAt(decl, t + 1, name)) {
            const qsizetype n = t + 1 + name.size();
            if (decl.size() == n + args.size() && startsAt(decl, n, args))
                return kDeclSpaced;
            if (decl.size() == n + 1 + args.size() && decl[n] == u' ' &&
                startsAt(decl, n + 1, args))
                return kDeclTwoSpaces;
        }
    }
    return m_texts.Add(decl);
}

TStatement TStatementList::at(qsizetype i) const
{
    // The result is a copy, and changing it does not change the list. Where two text numbers are
    // equal, the string is decoded once and shared.
    const Record &r = m_records[i];
    TStatement s;
    s.Id = r.Id;
    s.ParentId = r.ParentId;
    s.DeclText = declText(r);
    s.TypeText = m_texts.Text(r.TypeText);
    s.Name = m_texts.Text(r.Name);
    s.Args = m_texts.Text(r.Args);
    s.ShortName = r.ShortName == r.Name ? s.Name : m_texts.Text(r.ShortName);
    s.Kind = TStatementKind(r.Kind);
    s.BaseIds = m_texts.Text(r.BaseIds);
    s.BaseNames = m_texts.Text(r.BaseNames);
    s.Scope = TStatementScope(r.Scope);
    s.Visibility = TStatementVisibility(r.Visibility);
    s.IsDeclaration = r.Flags & kDeclaration;
    s.OtherLine = r.OtherLine;
    s.Line = r.Line;
    s.OtherFile = m_texts.Text(r.OtherFile);
    s.FileName = r.FileName == r.OtherFile ? s.OtherFile : m_texts.Text(r.FileName);
    s.InBrowser = r.Flags & kInBrowser;
    s.FromCache = r.Flags & kFromCache;
    s.InProjectFile = r.Flags & kInProjectFile;
    return s;
}

QList<TStatement> TStatementList::mid(qsizetype pos, qsizetype length) const
{
    const qsizetype from = std::clamp<qsizetype>(pos, 0, size());
    // Of 10 statements, mid(8, 5) gives places 8 and 9. A negative length runs to the end.
    const qsizetype to = length < 0 ? size() : std::clamp<qsizetype>(from + length, from, size());
    QList<TStatement> list;
    list.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        list.append(at(i));
    return list;
}

qsizetype TStatementList::IndexOfId(int Id) const
{
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (m_records[i].Id == Id)
            return i;
    return -1;
}

qsizetype TStatementList::IndexOfName(QStringView Name) const
{
    // Names of cached statements are kept unhashed in the pool, so looking up one number for Name
    // could miss them. Each record's text is compared instead.
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (m_texts.Equals(m_records[i].Name, Name))
            return i;
    return -1;
}

void TStatementList::SetCurrentFile(const QString &FileName)
{
    m_currentFile = m_texts.Add(FileName);
    // fileKey rather than keyOf, so that the name is registered before push looks its key up.
    m_currentKey = fileKey(m_currentFile);
}

void TStatementList::addToFile(quint32 key, quint64 stamp)
{
    // Statements come file by file, so the file of the last call is asked for again and again.
    if (!m_lastRanges || m_lastRangesKey != key) {
        // The only insertion into m_byFile, and it replaces the kept pointer at once. Code that
        // takes or erases entries must reset m_lastRanges, or the next call would write through a
        // dead pointer.
        m_lastRanges = &m_byFile[key];
        m_lastRangesKey = key;
    }
    QList<Range> &ranges = *m_lastRanges;
    // After a last range of 5 to 7, stamp 8 widens it to 5 to 8, stamp 6 changes nothing, and
    // stamps 10 or 3 open a new range. Ranges can therefore stand out of order and overlap, when
    // SetOtherHalf reaches back to an older statement.
    if (!ranges.isEmpty() && ranges.last().To + 1 >= stamp && ranges.last().From <= stamp) {
        ranges.last().To = std::max(ranges.last().To, stamp);
        return;
    }
    ranges.append({stamp, stamp});
}

void TStatementList::indexClass(qsizetype i)
{
    m_classesByName[caseKey(m_texts.Text(m_records[i].ShortName))].append(m_stamps[i]);
}

void TStatementList::push(const Record &record)
{
    Record r = record;
    const quint64 stamp = m_nextStamp++;
    const quint32 key = keyOf(r.FileName);
    r.PrevSameKey = 0;
    // A statement from the cache stands below BaseIndex from the moment its load ends, and what
    // stands there is never matched nor resolved again: it joins no match chain and no list of
    // pending bases.
    const bool cached = r.Flags & kFromCache;
    if (const int group = groupOf(r.Kind); group >= 0 && !cached) {
        // A new key starts with head 0, which no stamp has, so 0 ends a chain. If "foo" stands at
        // stamp 4 and comes again at 9 in the same file, the head becomes 9 and the new record
        // points back to 4.
        quint64 &head = m_matchHeads[matchKey(r.Name, key, group)];
        r.PrevSameKey = head;
        head = stamp;
        r.Flags |= kChained;
    }
    m_records.append(r);
    m_stamps.append(stamp);
    addToFile(key, stamp);
    // A statement with halves in two files is listed under both, so that removing either file
    // finds it.
    if (const quint32 other = keyOf(r.OtherFile); other != key)
        addToFile(other, stamp);
    if (r.BaseNames != 0 && !cached)
        m_pendingBases.append(stamp);
    if (r.BaseIds != 0 && !cached)
        m_withBaseIds.append(stamp);
    // The first ResolveBaseLinks indexes the whole list, so nothing is done before it. After it,
    // new classes must be added here, cached ones too, since they can be bases of parsed ones.
    if (m_classesIndexed && TStatementKind(r.Kind) == TStatementKind::Class)
        indexClass(m_records.size() - 1);
}

void TStatementList::Append(const TStatement &s)
{
    Record r{};
    r.Id = s.Id;
    r.ParentId = s.ParentId;
    r.Line = s.Line;
    r.OtherLine = s.OtherLine;
    r.TypeText = m_texts.Add(s.TypeText);
    r.Name = m_texts.Add(s.Name);
    r.Args = m_texts.Add(s.Args);
    r.ShortName = s.ShortName == s.Name ? r.Name : m_texts.Add(s.ShortName);
    r.DeclText = declCode(s.DeclText, s.TypeText, s.Name, s.Args);
    r.BaseIds = m_texts.Add(s.BaseIds);
    r.BaseNames = m_texts.Add(s.BaseNames);
    // FileName and OtherFile of `s` are not read: both start as the current file, and SetOtherHalf
    // changes the second one later.
    r.FileName = r.OtherFile = m_currentFile;
    r.Kind = quint8(s.Kind);
    r.Scope = quint8(s.Scope);
    r.Visibility = quint8(s.Visibility);
    r.Flags = (s.IsDeclaration ? kDeclaration : 0) | (s.InBrowser ? kInBrowser : 0) |
              (s.FromCache ? kFromCache : 0) | (s.InProjectFile ? kInProjectFile : 0);
    push(r);
}

qsizetype TStatementList::FindMatch(QStringView Name, TStatementKind Kind, TFilePair Files,
                                    qsizetype Base) const
{
    const int group = groupOf(quint8(Kind));
    // Base must be a real place from here on, because its stamp is read below.
    if (group < 0 || Base >= size())
        return -1;
    const qint64 name = m_texts.Find(Name);
    if (name < 0)
        return -1;
    quint64 newest = 0;
    // A chain's head is its newest statement, so comparing the two heads is enough. A negative
    // file number is a name the pool does not know and is passed over.
    for (const qint64 file : {Files.A, Files.B})
        if (file >= 0)
            newest =
                std::max(newest, m_matchHeads.value(matchKey(quint32(name), quint32(file), group)));
    // Stamps rise with places, so this tests whether the match lies below Base. With heads 12 and
    // 30 and stamp 20 at Base, 30 is taken; with 40 at Base there is no match.
    if (newest == 0 || newest < m_stamps[Base])
        return -1;
    return indexOfStamp(newest);
}

void TStatementList::SetOtherHalf(qsizetype i, int OtherLine, TStatementKind Kind)
{
    Record &r = m_records[i];
    r.OtherLine = OtherLine;
    r.OtherFile = m_currentFile;
    // Only a function becomes a constructor or destructor, so the match key stays.
    r.Kind = quint8(Kind);
    // The statement keeps its old stamp and place, and only gains an entry under the current file.
    addToFile(m_currentKey, m_stamps[i]);
}

void TStatementList::SetLastBaseNames(const QString &BaseNames)
{
    Record &r = m_records.last();
    r.BaseNames = m_texts.Add(BaseNames);
    const quint64 stamp = m_stamps.last();
    // push has already queued the statement if it was appended with base names. The comparison
    // with the last stamp avoids a second entry and keeps the queue ascending.
    if (r.BaseNames != 0 && (m_pendingBases.isEmpty() || m_pendingBases.last() < stamp))
        m_pendingBases.append(stamp);
}

// Takes the statement out of its match chain; the chain's newer entries are still in the list.
void TStatementList::unlink(qsizetype i)
{
    const Record &r = m_records[i];
    if (!(r.Flags & kChained))
        return;
    const int group = groupOf(r.Kind);
    const auto head = m_matchHeads.find(matchKey(r.Name, keyOf(r.FileName), group));
    if (head == m_matchHeads.end())
        return;
    const quint64 stamp = m_stamps[i];
    if (head.value() == stamp) {
        if (r.PrevSameKey != 0)
            head.value() = r.PrevSameKey;
        else
            m_matchHeads.erase(head);
        return;
    }
    // In a chain 9, 6, 2, removing 6 makes 9 point to 2. Each step needs the place of a newer
    // entry, so unlinking must be done before records are moved or dropped.
    for (quint64 at = head.value(); at != 0;) {
        Record &newer = m_records[indexOfStamp(at)];
        if (newer.PrevSameKey == stamp) {
            newer.PrevSameKey = r.PrevSameKey;
            return;
        }
        at = newer.PrevSameKey;
    }
}

// `sorted` holds places in ascending order, each once.
void TStatementList::removeMarked(const QList<qsizetype> &sorted)
{
    if (sorted.isEmpty())
        return;
    // From the last place back, so that a chain that goes completely is taken off head by head
    // without being walked.
    for (qsizetype n = sorted.size() - 1; n >= 0; --n)
        unlink(sorted[n]);
    Record *records = m_records.data();
    quint64 *stamps = m_stamps.data();
    qsizetype to = sorted.first();
    qsizetype next = 0;
    for (qsizetype from = sorted.first(); from < m_records.size(); ++from) {
        // Marked places are skipped and the others move down in order. With 1 and 3 marked out of
        // 0 to 4, place 2 moves to 1 and 4 to 2, and the size becomes 3. Stamps move along, so
        // they stay ascending.
        if (next < sorted.size() && sorted[next] == from) {
            ++next;
            continue;
        }
        records[to] = records[from];
        stamps[to] = stamps[from];
        ++to;
    }
    m_records.resize(to);
    m_stamps.resize(to);
}

TStatementList::TRemoved TStatementList::RemoveFile(const QString &FileName, qsizetype Base)
{
    TRemoved removed;
    const qint64 key = findFileKey(FileName);
    if (key < 0)
        return removed;
    m_lastRanges = nullptr;
    const QList<Range> ranges = m_byFile.take(quint32(key));
    QList<qsizetype> places;
    for (const Range &range : ranges) {
        for (qsizetype i = lowerBoundStamp(range.From);
             i < m_stamps.size() && m_stamps[i] <= range.To; ++i) {
            const Record &r = m_records[i];
            // If a later SetOtherHalf named another file, the former file's range still covers the
            // statement, so the record itself decides.
            if (keyOf(r.FileName) == key || keyOf(r.OtherFile) == key)
                places.append(i);
        }
    }
    // Overlapping ranges can give a place twice and out of order, but removeMarked needs ascending
    // places, each once.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const qsizetype i : std::as_const(places)) {
        if (TStatementKind(m_records[i].Kind) == TStatementKind::Class)
            removed.ClassIds.append(m_records[i].Id);
        // With Base 100 and 3 statements removed below it, the statement that stood at Base is now
        // at 97. This and the class Ids are collected before the removal, while the places still
        // hold.
        if (i < Base)
            ++removed.BelowBase;
    }
    removeMarked(places);
    return removed;
}

QStringList TStatementList::RemoveParsed(qsizetype Base,
                                         const std::function<bool(const QString &)> &Pick)
{
    QList<qsizetype> places;
    QHash<quint32, bool> picked;
    QSet<quint32> goneKeys;
    QSet<quint32> touched;
    QStringList gone;
    // Going upwards gives the ascending places that removeMarked needs. A negative Base counts as
    // 0, and cached statements stay wherever they stand.
    for (qsizetype i = std::max<qsizetype>(Base, 0); i < m_records.size(); ++i) {
        const Record &r = m_records[i];
        if (r.Flags & kFromCache)
            continue;
        places.append(i);
        // Pick is called once for each file text and its answer kept, however many statements the
        // file has.
        auto pick = picked.constFind(r.FileName);
        if (pick == picked.constEnd())
            pick = picked.insert(r.FileName, Pick(m_texts.Text(r.FileName)));
        // A file that Pick refuses is replaced by the one holding the other half. Each file is
        // reported once by key, in the spelling met first.
        const quint32 file = pick.value() ? r.FileName : r.OtherFile;
        if (!goneKeys.contains(keyOf(file))) {
            goneKeys.insert(keyOf(file));
            gone << m_texts.Text(file);
        }
        touched.insert(keyOf(r.FileName));
        touched.insert(keyOf(r.OtherFile));
    }
    removeMarked(places);
    // The files' entries that pointed at the statements just removed go too.
    m_lastRanges = nullptr;
    for (const quint32 key : std::as_const(touched)) {
        const auto entry = m_byFile.find(key);
        if (entry == m_byFile.end())
            continue;
        QList<Range> kept;
        for (const Range &range : std::as_const(entry.value())) {
            // With -1 as the start, place 0 would pass for a neighbour and kept.last() would be
            // read while the list may be empty.
            qsizetype previous = -2;
            for (qsizetype i = lowerBoundStamp(range.From);
                 i < m_stamps.size() && m_stamps[i] <= range.To; ++i) {
                const Record &r = m_records[i];
                if (keyOf(r.FileName) != key && keyOf(r.OtherFile) != key)
                    continue;
                // Neighbours in the list share a range: no statement lies between them.
                if (previous == i - 1)
                    kept.last().To = m_stamps[i];
                else
                    kept.append({m_stamps[i], m_stamps[i]});
                previous = i;
            }
        }
        if (kept.isEmpty())
            m_byFile.erase(entry);
        else
            entry.value() = kept;
    }
    return gone;
}

void TStatementList::Clear()
{
    // Emptying the pool makes every text number invalid, so whatever holds numbers is reset with
    // it, m_lastCached included. SetCurrentFile is needed again before the next Append.
    m_texts.Clear();
    m_records.clear();
    m_stamps.clear();
    m_nextStamp = 1;
    m_currentFile = m_currentKey = 0;
    m_fileKeys.clear();
    m_byFile.clear();
    m_lastRanges = nullptr;
    m_matchHeads.clear();
    m_classesByName.clear();
    m_classesIndexed = false;
    m_pendingBases.clear();
    m_withBaseIds.clear();
    std::fill(std::begin(m_lastCached), std::end(m_lastCached), 0);
}

void TStatementList::ResolveBaseLinks(qsizetype Base)
{
    if (m_pendingBases.isEmpty())
        return;
    // When nothing stands at or above Base, the highest number serves as the limit, so every
    // pending stamp counts as below it.
    const quint64 baseStamp = Base < size() ? m_stamps[Base] : ~quint64(0);
    if (!m_classesIndexed) {
        for (qsizetype i = 0; i < m_records.size(); ++i)
            if (TStatementKind(m_records[i].Kind) == TStatementKind::Class)
                indexClass(i);
        m_classesIndexed = true;
    }
    QList<quint64> pending;
    for (const quint64 stamp : std::as_const(m_pendingBases)) {
        // A statement below Base stays below it until it goes.
        const qsizetype at = stamp < baseStamp ? -1 : indexOfStamp(stamp);
        // Statements that are gone or below Base are not carried over into `pending` and so are
        // not tried again.
        if (at < 0)
            continue;
        Record &r = m_records[at];
        if (TStatementKind(r.Kind) != TStatementKind::Class || r.BaseNames == 0)
            continue;
        const QStringList names = m_texts.Text(r.BaseNames).split(u',');
        // The structures whose ShortName may match, merged into list order.
        QVarLengthArray<QList<quint64> *, 4> lists;
        QVarLengthArray<quint64, 4> keys;
        for (const QString &name : names) {
            const quint64 key = caseKey(name);
            // Names with the same key share one list. Taking it twice would offer its classes
            // twice and spoil the count of matches.
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                continue;
            keys.append(key);
            if (const auto found = m_classesByName.find(key); found != m_classesByName.end())
                lists.append(&found.value());
        }
        QVarLengthArray<qsizetype, 4> next(lists.size(), 0);
        QString result;
        qsizetype matches = 0;
        for (;;) {
            int from = -1;
            // Picks the list whose next stamp is lowest, so candidates come in list order whatever
            // the order of the base names.
            for (int l = 0; l < lists.size(); ++l)
                if (next[l] < lists[l]->size() &&
                    (from < 0 || lists[l]->at(next[l]) < lists[from]->at(next[from])))
                    from = l;
            if (from < 0 || matches > names.size())
                break;
            const qsizetype c = indexOfStamp(lists[from]->at(next[from]));
            // The index is not cleaned when statements are removed. A dead stamp is dropped here
            // when met, and next[from] then already points at the one after it.
            if (c < 0) {
                lists[from]->removeAt(next[from]);
                continue;
            }
            ++next[from];
            const Record &candidate = m_records[c];
            const QString shortName = m_texts.Text(candidate.ShortName);
            for (const QString &name : names) {
                // The key only narrows the search, so the names themselves are compared here.
                if (shortName.compare(name, Qt::CaseInsensitive) == 0) {
                    result += QString::number(candidate.Id) + u',';
                    if (++matches == names.size())
                        break;
                }
            }
        }
        // The count must be exact. One base name with two classes of that short name counts 2 and
        // stays pending, as does a name without a class. Otherwise "12,40," loses its last comma
        // and replaces the names.
        if (matches == names.size()) {
            result.chop(1);
            r.BaseNames = 0;
            r.BaseIds = m_texts.Add(result);
            const quint64 resolved = m_stamps[at];
            // A statement resolved late may be older than those already listed, so it is inserted
            // by stamp to keep the list ascending.
            m_withBaseIds.insert(
                std::lower_bound(m_withBaseIds.begin(), m_withBaseIds.end(), resolved) -
                    m_withBaseIds.begin(),
                resolved);
        } else {
            pending.append(stamp);
        }
    }
    m_pendingBases = pending;
}

QStringList TStatementList::FilesWithBaseIds(const QList<int> &Ids, qsizetype Base)
{
    const quint64 baseStamp = Base < size() ? m_stamps[Base] : ~quint64(0);
    QStringList ids;
    for (const int id : Ids)
        ids << QString::number(id);
    QList<quint64> kept;
    QSet<quint32> seen;
    QStringList files;
    for (const quint64 stamp : std::as_const(m_withBaseIds)) {
        const qsizetype at = stamp < baseStamp ? -1 : indexOfStamp(stamp);
        if (at < 0)
            continue;
        // Kept before the test on its file, so a statement skipped because its file is already
        // known is still there for the next call. Those gone or below Base drop out for good.
        kept.append(stamp);
        const Record &r = m_records[at];
        const quint32 key = keyOf(r.FileName);
        if (seen.contains(key))
            continue;
        const QString baseIds = m_texts.Text(r.BaseIds);
        for (const QString &id : std::as_const(ids)) {
            if (baseIds.contains(id)) {
                seen.insert(key);
                files << m_texts.Text(r.FileName);
                break;
            }
        }
    }
    m_withBaseIds = kept;
    return files;
}

void TStatementList::Reserve(qsizetype n, qsizetype textBytes)
{
    m_records.reserve(m_records.size() + n);
    m_stamps.reserve(m_stamps.size() + n);
    // Most statements keep two or three texts of their own.
    m_texts.Reserve(n * 3, textBytes);
}

void TStatementList::AppendCached(const TCacheEntry &e)
{
    // A cached statement is never matched, so its texts need not be found again: they are kept
    // apart, unhashed, except its files, by which it is removed.
    const auto text = [&](int field, bool apart) -> quint32 {
        // The field number indexes Texts and the bits of Ascii alike: 0 declaration, 1 type, 2
        // name, 3 arguments, 4 short name, 5 other file, 6 file, 7 base Ids, 8 base names. Text
        // without its bit is decoded from UTF-8 first.
        const QByteArrayView bytes = e.Texts[field];
        if (!(e.Ascii & (1u << field)))
            return m_texts.Add(QString::fromUtf8(bytes));
        return apart ? m_texts.AddAsciiApart(bytes) : m_texts.AddAscii(bytes);
    };
    // Neighbouring entries mostly share their files and their type.
    const auto shared = [&](int field, bool apart) {
        quint32 &last = m_lastCached[field];
        // The last number stored for this field is reused only if its text is ASCII and has the
        // same bytes.
        const auto ascii = m_texts.Ascii(last);
        if (!ascii || *ascii != e.Texts[field])
            last = text(field, apart);
        return last;
    };
    Record r{};
    r.Id = e.Id;
    r.ParentId = e.ParentId;
    r.Line = e.Line;
    r.OtherLine = e.OtherLine;
    r.TypeText = shared(1, true);
    r.Name = text(2, true);
    r.Args = text(3, true);
    r.ShortName = e.Texts[4] == e.Texts[2] ? r.Name : text(4, true);
    // With plain ASCII type, name and argument texts, a declaration made of them is recognised
    // on the bytes as stored.
    const QByteArrayView decl = e.Texts[0], type = e.Texts[1], name = e.Texts[2], args = e.Texts[3];
    // For "int", "foo" and "(void)" the sizes are 3, 3 and 6, so a joined declaration has 12
    // bytes, a spaced one 13 and one with two spaces 14. The codes must agree with declCode,
    // because declText reads both.
    const qsizetype t = type.size();
    const qsizetype n = name.size();
    const qsizetype a = args.size();
    if ((e.Ascii & 0xF) != 0xF)
        r.DeclText = declCode(QString::fromUtf8(decl), m_texts.Text(r.TypeText),
                              m_texts.Text(r.Name), m_texts.Text(r.Args));
    else if (decl.isEmpty())
        r.DeclText = 0;
    else if (!decl.startsWith(type))
        r.DeclText = text(0, true);
    else if (decl.size() == t + n + a && bytesAt(decl, t, name) && bytesAt(decl, t + n, args))
        r.DeclText = kDeclJoined;
    else if (decl.size() == t + 1 + n + a && decl[t] == ' ' && bytesAt(decl, t + 1, name) &&
             bytesAt(decl, t + 1 + n, args))
        r.DeclText = kDeclSpaced;
    else if (decl.size() == t + 2 + n + a && decl[t] == ' ' && bytesAt(decl, t + 1, name) &&
             decl[t + 1 + n] == ' ' && bytesAt(decl, t + 2 + n, args))
        r.DeclText = kDeclTwoSpaces;
    else
        r.DeclText = text(0, true);
    r.OtherFile = shared(5, false);
    r.FileName = shared(6, false);
    // push only looks file keys up, so both names have to be registered before it runs.
    fileKey(r.FileName);
    fileKey(r.OtherFile);
    r.BaseIds = text(7, true);
    r.BaseNames = text(8, true);
    r.Kind = quint8(e.Kind);
    r.Scope = quint8(e.Scope);
    r.Visibility = quint8(e.Visibility);
    r.Flags = (e.IsDeclaration ? kDeclaration : 0) | kFromCache;
    push(r);
}

} // namespace Quilor
