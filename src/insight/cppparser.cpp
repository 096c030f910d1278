/*
 * Decides which files are read and in what order, and keeps the statement table in step with them.
 * ParseQueue works through the queued files, while RefreshFile drops and re-reads a file, its
 * header and the files whose structures build on theirs; both rely on ParseOneFile, which scans
 * one file into tokens and steps through them. addStatement then appends a record or folds it into
 * its other half. The members describing the current file are shared by all these steps, so files
 * are parsed one after another. Statements below m_baseIndex are the cached ones.
 */
#include "insight/cppparser.h"

#include "insight/cpptokenizer.h"
#include "shell/filenames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace Quilor {

namespace {

// The extension from the last dot of the file name part, or empty.
QStringView extensionOf(const QString &path)
{
    // A dot in a folder name does not count: "/a.b/file" has its last dot at 2 and its last slash
    // at 4, so there is no extension. With neither character both are -1 and the result is empty
    // too.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash ? QStringView(path).mid(dot) : QStringView();
}

bool extensionIn(const QString &path, std::initializer_list<const char16_t *> extensions)
{
    const QStringView ext = extensionOf(path);
    for (const char16_t *e : extensions)
        if (ext.compare(QStringView(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

namespace {

// Whether cleaning leaves the path as it is: absolute, with '/' separators only, and no empty,
// "." or ".." part. Most paths the parser meets are, and need no copy.
bool isClean(const QString &path)
{
    if (!path.startsWith(u'/') || path.endsWith(u'/') || path.contains(u'\\'))
        return false;
    // Looks at what follows each slash in turn. The comparisons with "." and ".." catch such a
    // part at the end of the path, the startsWith tests catch one in the middle.
    for (qsizetype slash = 0; slash >= 0; slash = path.indexOf(u'/', slash + 1)) {
        const QStringView part = QStringView(path).sliced(slash + 1);
        if (part.startsWith(u'/') || part == u"." || part == u".." || part.startsWith(u"./") ||
            part.startsWith(u"../"))
            return false;
    }
    return true;
}

} // namespace

QString NormalFilePath(const QString &path)
{
    if (path.isEmpty() || isClean(path))
        return path;
    QString unified = path;
    unified.replace(u'\\', u'/');
    return QDir::cleanPath(unified);
}

namespace {

QString withExtension(const QString &path, const char16_t *ext)
{
    // A path without an extension loses nothing here and simply gets `ext` appended.
    const QStringView current = extensionOf(path);
    return path.left(path.size() - current.size()) + QString::fromUtf16(ext);
}

// The names a file's partner may have, in the order they are tried; none for a file that is
// neither a source nor a header.
QStringList partnerNames(const QString &path)
{
    QStringList names;
    if (TCppParser::IsSourceFile(path)) {
        for (const char16_t *e : {u".h", u".hpp", u".hh"})
            names << withExtension(path, e);
    } else if (TCppParser::IsHeaderFile(path)) {
        for (const char16_t *e : {u".c", u".cpp", u".cc"})
            names << withExtension(path, e);
    }
    return names;
}

} // namespace

bool TCppParser::IsSourceFile(const QString &FileName)
{
    return extensionIn(FileName, {u".c", u".cpp", u".cc"});
}

bool TCppParser::IsHeaderFile(const QString &FileName)
{
    // A name without an extension counts as a header, as in the standard library's <vector>.
    return extensionOf(FileName).isEmpty() || extensionIn(FileName, {u".h", u".hpp", u".hh"});
}

std::pair<QString, QString> TCppParser::SourcePair(const QString &FileName)
{
    QString partner;
    for (const QString &candidate : partnerNames(FileName)) {
        if (QFileInfo::exists(candidate)) {
            partner = candidate;
            break;
        }
    }
    // The source always comes first in the pair and the header second. A file of neither kind goes
    // first, with an empty partner.
    if (IsHeaderFile(FileName) && !IsSourceFile(FileName))
        return {partner, FileName};
    return {FileName, partner};
}

QString TCppParser::KindName(TStatementKind Kind)
{
    // Indexed by the kind's integer value, so the names must keep the order of the enumeration. A
    // value out of range is shown as "Unknown".
    static const char *const names[kStatementKindCount] = {
        "Class",   "Function", "Constructor",  "Destructor", "Variable",
        "Typedef", "Enum",     "Preprocessor", "Unknown"};
    const int k = int(Kind);
    return QString::fromLatin1(k >= 0 && k < kStatementKindCount ? names[k] : names[8]);
}

QString StatementLine(const TStatement &s)
{
    const QStringList fields = {QString::number(s.Id),
                                QString::number(s.ParentId),
                                TCppParser::KindName(s.Kind),
                                QString::number(int(s.Scope)),
                                QString::number(int(s.Visibility)),
                                QString::number(s.IsDeclaration ? 1 : 0),
                                QString::number(s.Line),
                                QString::number(s.OtherLine),
                                s.FileName,
                                s.OtherFile,
                                s.Name,
                                s.TypeText,
                                s.Args,
                                s.DeclText};
    return fields.join(u'\t');
}

bool TCppParser::IsFileScanned(const QString &FileName) const
{
    // The list holds paths in normal form, as ParseOneFile adds them, so the name asked for has to
    // be brought into that form first.
    return m_scannedFiles.Contains(NormalFilePath(FileName));
}

int TCppParser::IndexOfStatementId(int Id) const
{
    return int(m_statements.IndexOfId(Id));
}

void TCppParser::log(const QString &msg) const
{
    if (OnLogStatement)
        OnLogStatement(QStringLiteral("[parser   ]: ") + msg);
}

void TCppParser::logStatement(const char *prefix, int line, const QString &text) const
{
    if (LogStatements && OnLogStatement)
        OnLogStatement(QStringLiteral("[parser   ]: ") + QLatin1String(prefix) +
                       QString::asprintf("%4d ", line) + QString(m_level, u' ') + text);
}

bool TCppParser::isSystemFile(const QString &path) const
{
    // An empty folder entry is passed over, since its zero-length prefix would match every path.
    for (const QString &folder : SystemIncludeFolders)
        if (!folder.isEmpty() && path.size() >= folder.size() &&
            SameFileName(path.left(folder.size()), folder))
            return true;
    return false;
}

TCppParser::Batch::Batch(TCppParser &parser) : m_parser(parser)
{
    // Batches nest: ParseQueue holds one around those that ParseOneFile opens, so the depth falls
    // to 0 only after the whole queue and the include answers serve all its files.
    ++m_parser.m_batchDepth;
}

TCppParser::Batch::~Batch()
{
    // The answers depend on which files exist on disk, so they are dropped with the outermost
    // batch and looked up afresh in the next.
    if (--m_parser.m_batchDepth == 0)
        m_parser.m_includeTargets.clear();
}

QString TCppParser::includePath(const QString &name)
{
    // What an include name leads to depends only on the including file's folder, and files of
    // one folder mostly include the same headers; during a batch the answer is kept.
    QString key;
    if (m_batchDepth > 0) {
        // "b.h" included from "/p/src/a.cpp" gets the key "/p/src/", a newline, "b.h". With no
        // current file a newline stands in for the folder, which keeps those answers apart from
        // any real folder's.
        const QStringView folder =
            m_currentFile.isEmpty()
                ? QStringView(u"\n")
                : QStringView(m_currentFile).first(m_currentFile.lastIndexOf(u'/') + 1);
        key.reserve(folder.size() + 1 + name.size());
        key.append(folder).append(u'\n').append(name);
        const auto known = m_includeTargets.constFind(key);
        if (known != m_includeTargets.constEnd()) {
            // A remembered miss is logged again, so the log names it for each include and not just
            // the first.
            if (!known->Found)
                log(QStringLiteral("File %1 not found...").arg(name));
            return known->Path;
        }
    }
    QString unified = name;
    unified.replace(u'\\', u'/');
    QString located;
    if (QDir::isAbsolutePath(unified)) {
        // Found or not, the name is the answer; only the log line needs to know.
        if (!OnLogStatement || QFileInfo::exists(unified))
            located = unified;
    } else {
        // The including file's folder is tried before the project folder, so a header beside the
        // file wins over one of the same name in the project.
        if (!m_currentFile.isEmpty()) {
            const QString beside = QFileInfo(m_currentFile).path() + u'/' + unified;
            if (QFileInfo::exists(beside))
                located = beside;
        }
        if (located.isNull() && !ProjectDir.isEmpty()) {
            const QString inProject = ProjectDir + u'/' + unified;
            if (QFileInfo::exists(inProject))
                located = inProject;
        }
    }
    const bool found = !located.isNull();
    if (!found)
        log(QStringLiteral("File %1 not found...").arg(name));
    // A name found nowhere stays relative as it was written, not resolved against the current
    // folder: the answer (and the cache that keeps it) must not depend on where Quilor started.
    const QString path = NormalFilePath(found ? located : unified);
    if (m_batchDepth > 0)
        m_includeTargets.insert(key, {path, found});
    return path;
}

void TCppParser::QueueFile(const QString &FileName, bool IsProjectFile)
{
    const QString path = includePath(FileName);
    if (path.isEmpty())
        return;
    // Project membership is noted before the checks below, so it also holds for a file that is
    // already scanned or that is neither source nor header.
    if (IsProjectFile)
        m_projectFiles.Append(path);
    if ((IsSourceFile(path) || IsHeaderFile(path)) && !m_scannedFiles.Contains(path))
        m_filesToScan.Append(path);
}

void TCppParser::ParseQueue()
{
    if (!Enabled)
        return;
    const Batch batch(*this);
    if (OnBusy)
        OnBusy();
    log(QStringLiteral("Starting."));
    QElapsedTimer timer;
    timer.start();
    if (OnStartParsing)
        OnStartParsing();
    // The head of the queue stays in place while it is parsed and is removed whatever the outcome.
    // ParseOneFile can return without marking a file as scanned, and the loop must still come to
    // an end.
    while (!m_filesToScan.isEmpty()) {
        const QString file = m_filesToScan.at(0);
        if (OnTotalProgress)
            OnTotalProgress(file, int(m_filesToScan.size()), 1);
        // The last argument puts off the base links: a structure's base may stand in a file
        // further down the queue, so they are resolved once after the loop.
        if (!m_scannedFiles.Contains(file))
            ParseOneFile(file, !isSystemFile(file), true, false);
        // Parsing may have queued more files behind this one.
        m_filesToScan.Remove(file);
    }
    ResolveBaseLinks();
    if (OnEndParsing)
        OnEndParsing();
    if (OnTotalProgress)
        OnTotalProgress(QString(), 0, 0);
    log(QString::asprintf("Total parsing done in %2.3f seconds.", timer.elapsed() / 1000.0));
    if (OnUpdate)
        OnUpdate();
}

void TCppParser::ParseOneFile(const QString &FileName, bool Visible, bool Silent, bool ResolveBases)
{
    const QString path = NormalFilePath(FileName);
    // A relative name is an include found nowhere: it names no file that could be read.
    if (!Enabled || !Tokenizer || !QDir::isAbsolutePath(path) ||
        !(IsSourceFile(path) || IsHeaderFile(path)))
        return;
    const Batch batch(*this);
    if (!Silent && OnStartParsing)
        OnStartParsing();
    m_outstanding.clear();
    QElapsedTimer timer;
    timer.start();
    log(QStringLiteral("Parsing ") + path);

    Tokenizer->ClearTokens();
    // A missing file is passed over without a report; any other refusal goes to OnFileSkipped with
    // its reason.
    if (const auto refusal = Tokenizer->ScanFile(path);
        refusal && refusal->Failure != ReadFailure::Missing && OnFileSkipped)
        OnFileSkipped(path, refusal->Reason);
    // A file that gave no tokens is not entered in m_scannedFiles, so a later request tries it
    // again. The start signal is still matched by an end signal, but no update follows.
    if (Tokenizer->Count() == 0) {
        if (!Silent && OnEndParsing)
            OnEndParsing();
        return;
    }

    // From here on the state of the previous file is replaced. All of it has to be set before the
    // first mainStep, because the helpers such as addStatement and currentScope read these members
    // instead of taking them as arguments.
    m_currentFile = path;
    m_statements.SetCurrentFile(path);
    // findMatch works out the file pair on first use; a pair left from the previous file would
    // make it search the wrong files.
    m_currentPair.reset();
    m_currentInProject = m_projectFiles.Contains(path);
    m_index = 0;
    m_tokenCount = Tokenizer->Count();
    m_level = 0;
    m_lastId = -1;
    m_currentIsHeader = IsHeaderFile(path);
    m_currentVisible = Visible;
    m_classStack.Clear();
    m_skipList.Clear();
    m_structureWalk = m_functionWalk = m_variableWalk = m_enumWalk = TokenWalk();
    m_braceMatch.clear();
    m_visibility = TStatementVisibility::None;
    // The file's include record stays open during the whole parse and is finished after the loop,
    // also when an exception ended it.
    m_includeRec = m_includes.Append({path, QString()});

    if (OnFileProgress)
        OnFileProgress(path, m_tokenCount, 0);
    try {
        while (m_index < m_tokenCount) {
            const int before = m_index;
            mainStep();
            // Every rule moves on; this keeps a rule that does not from looping forever.
            if (m_index == before)
                ++m_index;
            // When the walk reaches an index in the skip list, everything up to and including the
            // next `;` is passed over: with entry 40 and the `;` at 47, parsing resumes at 48. The
            // entry is deleted because it has served its purpose.
            if (const int skip = m_skipList.IndexOf(m_index); skip >= 0) {
                while (m_index < m_tokenCount && first(m_index) != ';' && first(m_index) != '\0')
                    ++m_index;
                ++m_index;
                m_skipList.Delete(skip);
            }
            if (OnFileProgress)
                OnFileProgress(path, m_tokenCount, m_index);
        }
        if (ResolveBases)
            ResolveBaseLinks();
        if (OnFileProgress)
            OnFileProgress(path, 0, 0);
        // Reached only when all tokens were walked. After an exception the file does not count as
        // scanned and can be read again, though the statements added until then remain in the
        // table.
        m_scannedFiles.Append(path);
        log(QString::asprintf("Done in %2.3f seconds.", timer.elapsed() / 1000.0));
    } catch (const std::exception &) {
        log(QStringLiteral("Error scanning file %1").arg(path));
    }
    // Runs on both ways out of the try block. Chopping an empty text does nothing, so a file
    // without includes needs no case of its own.
    if (QString *list = m_includes.ListOf(*m_includeRec)) {
        list->chop(1);
        m_includes.Finish(*m_includeRec);
    }
    m_includeRec.reset();
    m_classStack.Clear();
    m_skipList.Clear();
    if (!Silent && OnEndParsing)
        OnEndParsing();
    m_currentInProject = false;
    if (!Silent && OnUpdate)
        OnUpdate();
}

void TCppParser::RefreshFile(const QString &FileName, bool IsProjectFile, bool OnlyIfNotParsed,
                             bool UpdateView)
{
    const Batch batch(*this);
    // One list serves the whole refresh, including the nested calls for dependent files, which is
    // how each of them knows what has already been re-read.
    TFileList refreshed;
    refreshFile(FileName, IsProjectFile, OnlyIfNotParsed, UpdateView, refreshed);
}

void TCppParser::refreshFile(const QString &FileName, bool IsProjectFile, bool OnlyIfNotParsed,
                             bool UpdateView, TFileList &refreshed)
{
    if (!Enabled)
        return;
    const QString name = NormalFilePath(FileName);
    if (!QDir::isAbsolutePath(name) || (OnlyIfNotParsed && m_scannedFiles.Contains(name)))
        return;
    if (OnBusy)
        OnBusy();
    QString source;
    QString header;
    // A source brings its header along, but a header is refreshed alone: its source is not looked
    // up.
    if (IsSourceFile(name))
        std::tie(source, header) = SourcePair(name);
    else if (IsHeaderFile(name))
        header = name;
    for (const QString &file : {source, header})
        if (!file.isEmpty())
            refreshed.Append(file);

    // Must start empty, since refreshDependants takes its content to be the structures lost in the
    // two removals that follow.
    m_removedClasses.Clear();
    // Both halves go before either is parsed. findMatch searches the two files together, so old
    // statements of the source could otherwise be taken as the other half of the header's new
    // ones.
    removeFile(source);
    removeFile(header);
    for (const QString &file : {source, header}) {
        if (file.isEmpty())
            continue;
        if (IsProjectFile)
            m_projectFiles.Append(file);
        else
            m_projectFiles.Remove(file);
    }
    // Emptied so that the loop below deals with the files these two parses ask for. The header is
    // read first, which puts its declarations in the table by the time the source's definitions
    // look for them.
    m_filesToScan.Clear();
    if (!header.isEmpty())
        ParseOneFile(header, !isSystemFile(header), true, true);
    if (!source.isEmpty())
        ParseOneFile(source, !isSystemFile(source), true, true);
    if (OnStartParsing)
        OnStartParsing();
    qsizetype i = 0;
    // A file that is already scanned stays in the list and `i` steps over it. A file parsed here
    // is removed, so the next one moves to position `i` and the index must not advance. Files
    // queued during the loop are reached because the size is read anew each time.
    while (i < m_filesToScan.size()) {
        const QString file = m_filesToScan.at(i);
        if (OnTotalProgress)
            OnTotalProgress(file, int(m_filesToScan.size()), 1);
        if (!m_scannedFiles.Contains(file)) {
            ParseOneFile(file, !isSystemFile(file), true, true);
            m_filesToScan.Remove(file);
        } else {
            ++i;
        }
    }
    // Comes last, when the structures have been read again and the files that name them as bases
    // can be linked to the new records.
    refreshDependants(refreshed);
    if (OnEndParsing)
        OnEndParsing();
    if (UpdateView && OnUpdate)
        OnUpdate();
}

void TCppParser::removeFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // Statements of a cached file may go too; the ones below BaseIndex must stay the cached ones,
    // or the file's statements parsed again would count as cached.
    const TStatementList::TRemoved removed = m_statements.RemoveFile(path, m_baseIndex);
    for (const int id : removed.ClassIds)
        m_removedClasses.Add(id);
    // The cached statements have to remain exactly those below m_baseIndex: with a base of 500 and
    // 20 of them removed, it becomes 480.
    m_baseIndex -= int(removed.BelowBase);
    m_scannedFiles.Remove(path);
    m_includes.RemoveFirstOf(path);
}

// `refreshed` holds the files re-read during this refresh; re-reading them again could only
// repeat the work, and structures that name each other as bases would otherwise refresh each
// other without end.
void TCppParser::refreshDependants(TFileList &refreshed)
{
    if (m_removedClasses.Count() == 0)
        return;
    // The ids are copied out before any file is refreshed, because each nested refreshFile clears
    // m_removedClasses and fills it for itself.
    QList<int> ids;
    for (int i = 0; i < m_removedClasses.Count(); ++i)
        ids << m_removedClasses.Items(i);
    QStringList files = m_statements.FilesWithBaseIds(ids, m_baseIndex);
    // Sorting makes the order of re-reading, and with it the order of the new statements, depend
    // on the paths alone.
    files.sort();
    for (const QString &file : std::as_const(files)) {
        if (refreshed.Contains(file))
            continue;
        // The file keeps its project membership. It is re-read although it is already scanned, and
        // the view update is left to the outermost call.
        refreshFile(file, m_projectFiles.Contains(file), false, false, refreshed);
    }
}

void TCppParser::ResolveBaseLinks()
{
    m_statements.ResolveBaseLinks(m_baseIndex);
}

void TCppParser::ClearStatements(bool KeepCached)
{
    if (OnBusy)
        OnBusy();
    // Ids set aside for names belong to the statements about to go, and queued files would be read
    // into the cleared table, so both lists are emptied first.
    m_outstanding.clear();
    m_filesToScan.Clear();
    if (Tokenizer)
        Tokenizer->ClearTokens();
    if (OnStartParsing)
        OnStartParsing();
    if (KeepCached) {
        const QStringList gone = m_statements.RemoveParsed(
            m_baseIndex, [this](const QString &file) { return m_scannedFiles.Contains(file); });
        // A file whose statements went is no longer read; its include records go with it, or
        // reading it again would leave two.
        for (const QString &file : gone) {
            m_scannedFiles.Remove(file);
            m_cacheContents.Remove(file);
            m_includes.RemoveAllOf(file);
        }
    } else {
        // Everything goes, so do the lists of what was read: a file left in them would never be
        // read again, and its include record is gone.
        m_statements.Clear();
        m_scannedFiles.Clear();
        m_cacheContents.Clear();
        m_includes.Clear();
        // Numbering restarts only here, where no statement is left. When cached ones are kept,
        // m_nextId runs on so that new ids do not collide with theirs.
        m_nextId = 0;
        m_baseIndex = 0;
    }
    // Cleared in both cases, so project files have to be queued as such again afterwards.
    m_projectFiles.Clear();
    if (OnEndParsing)
        OnEndParsing();
    if (OnUpdate)
        OnUpdate();
}

// The newest statement of an accepted kind with that name in the current file or its partner.
int TCppParser::findMatch(const QString &Name, TStatementKind Kind)
{
    // Worked out once per file and kept until ParseOneFile resets it, since this runs for nearly
    // each statement added. A B of -1 means that there is no partner to search.
    if (!m_currentPair) {
        // A partner that holds no statements cannot match, so whether it exists on disk is
        // asked only when one of its names does.
        const QStringList names = partnerNames(m_currentFile);
        TStatementList::TFilePair pair{m_statements.FileKeyOf(m_currentFile), -1};
        const auto known = [this](const QString &name) {
            return m_statements.FileKeyOf(name) >= 0;
        };
        if (std::any_of(names.begin(), names.end(), known)) {
            const auto partner = std::find_if(
                names.begin(), names.end(), [](const QString &n) { return QFileInfo::exists(n); });
            if (partner != names.end())
                pair.B = m_statements.FileKeyOf(*partner);
        }
        m_currentPair = pair;
    }
    return int(m_statements.FindMatch(Name, Kind, *m_currentPair, m_baseIndex));
}

int TCppParser::addStatement(int Id, int ParentId, const QString &DeclText, const QString &TypeText,
                             const QString &Name, const QString &Args, int Line,
                             TStatementKind Kind, TStatementScope Scope,
                             TStatementVisibility Visibility, bool InBrowser, bool ForceNew,
                             bool IsDeclaration)
{
    QString type = TypeText;
    QString name = Name;
    qsizetype lead = 0;
    // Pointer and reference signs in front of the name move to the type: type "Node" with name
    // "*next" becomes "Node*" and "next". Otherwise a lookup of "next" would miss it.
    while (lead < name.size() && (name[lead] == u'*' || name[lead] == u'&'))
        ++lead;
    if (lead > 0) {
        type += name.left(lead);
        name.remove(0, lead);
    }
    QString shortName = name;
    if (Kind == TStatementKind::Function) {
        // For "Foo::Bar" the short name is "Bar". "Foo::Foo" repeats its qualifier and becomes a
        // constructor, "Foo::~Foo" a destructor. The record's Name keeps the qualifier, while
        // matching goes by the short name.
        const qsizetype colons = name.indexOf(QLatin1String("::"));
        if (colons >= 0) {
            const QStringView qualifier = QStringView(name).left(colons);
            shortName = name.mid(colons + 2);
            if (shortName == qualifier)
                Kind = TStatementKind::Constructor;
            else if (shortName.size() == qualifier.size() + 1 && shortName.startsWith(u'~') &&
                     QStringView(shortName).mid(1) == qualifier)
                Kind = TStatementKind::Destructor;
        }
    }
    if (!ForceNew) {
        // A declaration and its definition share one record. When the match is the opposite half,
        // this line is entered as its other half and the existing id returned; nothing is appended
        // and m_nextId stays. Two declarations, or two definitions, get a record each.
        const int match = findMatch(shortName, Kind);
        if (match >= 0 && m_statements.IsDeclarationAt(match) != IsDeclaration) {
            TStatementKind kind = m_statements.KindAt(match);
            // The record may have been stored as a plain function before its qualified half showed
            // what it is, so the more exact kind replaces Function but no other kind.
            if ((Kind == TStatementKind::Constructor || Kind == TStatementKind::Destructor) &&
                kind == TStatementKind::Function)
                kind = Kind;
            m_statements.SetOtherHalf(match, Line, kind);
            m_lastId = m_statements.IdAt(match);
            return m_lastId;
        }
    }
    TStatement s;
    // An Id of -1 asks for the next free number; any other value is one the caller already holds.
    // m_nextId advances in both cases.
    s.Id = Id == -1 ? m_nextId : Id;
    s.ParentId = ParentId;
    s.DeclText = DeclText;
    s.TypeText = type;
    s.Name = name;
    s.Args = Args;
    s.ShortName = shortName;
    s.Kind = Kind;
    s.Scope = Scope;
    s.Visibility = Visibility;
    s.IsDeclaration = IsDeclaration;
    // Both lines start out equal, and OtherLine differs only once the other half has been found.
    s.Line = s.OtherLine = Line;
    // Shown only if the file is visible, which ParseQueue and refreshFile deny to system files,
    // and the caller wants it shown as well.
    s.InBrowser = m_currentVisible && InBrowser;
    s.FromCache = false;
    s.InProjectFile = m_currentInProject;
    m_statements.Append(s);
    ++m_nextId;
    m_lastId = s.Id;
    return m_lastId;
}

int TCppParser::addHere(int Id, const QString &DeclText, const QString &TypeText,
                        const QString &Name, const QString &Args, int Line, TStatementKind Kind,
                        bool InBrowser, bool ForceNew, bool IsDeclaration)
{
    // Fills in the parent, scope and visibility of the present position, so m_classStack, m_level
    // and m_visibility must be up to date before the call.
    return addStatement(Id, currentParent(), DeclText, TypeText, Name, Args, Line, Kind,
                        currentScope(), m_visibility, InBrowser, ForceNew, IsDeclaration);
}

int TCppParser::takeOutstanding(const QString &Name)
{
    // The entry is removed as it is handed out, so one id cannot go to two statements. The -1 for
    // an unknown name can be passed on to addStatement, which then numbers the statement itself.
    for (qsizetype i = 0; i < m_outstanding.size(); ++i) {
        if (m_outstanding[i].Name == Name) {
            const int id = m_outstanding[i].Id;
            m_outstanding.removeAt(i);
            return id;
        }
    }
    return -1;
}

TStatementScope TCppParser::currentScope() const
{
    // Level 0 is global whatever the class stack holds. Deeper down, an open structure makes the
    // statement a member, and without one it is local.
    if (m_level == 0)
        return TStatementScope::Global;
    return m_classStack.Count() > 0 ? TStatementScope::Member : TStatementScope::Local;
}

int TCppParser::currentParent() const
{
    // The innermost open structure is the last on the stack; -1 marks a statement without a
    // parent.
    return m_classStack.Count() > 0 ? m_classStack.Items(m_classStack.Count() - 1) : -1;
}

} // namespace Quilor
