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

qsizetype indexOfFile(const QStringList &list, const QString &path)
{
    // Names that are the same file have the same length, under either letter-case rule.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].size() == path.size() && SameFileName(list[i], path))
            return i;
    return -1;
}

void removeFileFrom(QStringList &list, const QString &path)
{
    const qsizetype i = indexOfFile(list, path);
    if (i >= 0)
        list.removeAt(i);
}

} // namespace

bool ContainsFile(const QStringList &list, const QString &path)
{
    return indexOfFile(list, path) >= 0;
}

// Absolute and cleaned, as the file system spells it.
QString NormalFilePath(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString unified = path;
    unified.replace(u'\\', u'/');
    return QDir::cleanPath(QFileInfo(unified).absoluteFilePath());
}

namespace {

QString withExtension(const QString &path, const char16_t *ext)
{
    const QStringView current = extensionOf(path);
    return path.left(path.size() - current.size()) + QString::fromUtf16(ext);
}

} // namespace

bool TCppParser::IsSourceFile(const QString &FileName)
{
    return extensionIn(FileName, {u".c", u".cpp", u".cc"});
}

bool TCppParser::IsHeaderFile(const QString &FileName)
{
    return extensionOf(FileName).isEmpty() || extensionIn(FileName, {u".h", u".hpp", u".hh"});
}

std::pair<QString, QString> TCppParser::SourcePair(const QString &FileName)
{
    auto firstExisting = [&](std::initializer_list<const char16_t *> exts) {
        for (const char16_t *e : exts) {
            const QString candidate = withExtension(FileName, e);
            if (QFileInfo::exists(candidate))
                return candidate;
        }
        return QString();
    };
    if (IsSourceFile(FileName))
        return {FileName, firstExisting({u".h", u".hpp", u".hh"})};
    if (IsHeaderFile(FileName))
        return {firstExisting({u".c", u".cpp", u".cc"}), FileName};
    return {FileName, QString()};
}

QString TCppParser::KindName(TStatementKind Kind)
{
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

int TCppParser::IndexOfStatementId(int Id) const
{
    for (qsizetype i = 0; i < m_statements.size(); ++i)
        if (m_statements[i].Id == Id)
            return int(i);
    return -1;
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
    for (const QString &folder : SystemIncludeFolders)
        if (!folder.isEmpty() && path.size() >= folder.size() &&
            SameFileName(path.left(folder.size()), folder))
            return true;
    return false;
}

QString TCppParser::locateInclude(const QString &name) const
{
    QString unified = name;
    unified.replace(u'\\', u'/');
    if (!m_currentFile.isEmpty() && !QDir::isAbsolutePath(unified)) {
        const QString beside = QFileInfo(m_currentFile).path() + u'/' + unified;
        if (QFileInfo::exists(beside))
            return beside;
    }
    const QString inProject = ProjectDir.isEmpty() ? unified : ProjectDir + u'/' + unified;
    if (QFileInfo::exists(inProject))
        return inProject;
    log(QStringLiteral("File %1 not found...").arg(name));
    return unified;
}

void TCppParser::QueueFile(const QString &FileName, bool IsProjectFile)
{
    const QString path = NormalFilePath(locateInclude(FileName));
    if (path.isEmpty())
        return;
    if (IsProjectFile && !ContainsFile(m_projectFiles, path))
        m_projectFiles.append(path);
    if ((IsSourceFile(path) || IsHeaderFile(path)) && !ContainsFile(m_filesToScan, path) &&
        !ContainsFile(m_scannedFiles, path))
        m_filesToScan.append(path);
}

void TCppParser::ParseQueue()
{
    if (!Enabled)
        return;
    if (OnBusy)
        OnBusy();
    log(QStringLiteral("Starting."));
    QElapsedTimer timer;
    timer.start();
    if (OnStartParsing)
        OnStartParsing();
    while (!m_filesToScan.isEmpty()) {
        const QString file = m_filesToScan.first();
        if (OnTotalProgress)
            OnTotalProgress(file, int(m_filesToScan.size()), 1);
        if (!ContainsFile(m_scannedFiles, file))
            ParseOneFile(file, !isSystemFile(file), true, false);
        // Parsing may have queued more files behind this one.
        if (const qsizetype at = m_filesToScan.indexOf(file); at >= 0)
            m_filesToScan.removeAt(at);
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
    if (!Enabled || !Tokenizer || path.isEmpty() || !(IsSourceFile(path) || IsHeaderFile(path)))
        return;
    if (!Silent && OnStartParsing)
        OnStartParsing();
    m_outstanding.clear();
    QElapsedTimer timer;
    timer.start();
    log(QStringLiteral("Parsing ") + path);

    Tokenizer->ClearTokens();
    Tokenizer->ScanFile(path);
    if (Tokenizer->Count() == 0) {
        if (!Silent && OnEndParsing)
            OnEndParsing();
        return;
    }

    m_currentFile = path;
    m_currentPair.reset();
    m_currentInProject = ContainsFile(m_projectFiles, path);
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
    m_includes.append({path, QString()});
    m_includeRec = int(m_includes.size()) - 1;

    if (OnFileProgress)
        OnFileProgress(path, m_tokenCount, 0);
    try {
        while (m_index < m_tokenCount) {
            const int before = m_index;
            mainStep();
            // Every rule moves on; this keeps a rule that does not from looping forever.
            if (m_index == before)
                ++m_index;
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
        if (!ContainsFile(m_scannedFiles, path))
            m_scannedFiles.append(path);
        log(QString::asprintf("Done in %2.3f seconds.", timer.elapsed() / 1000.0));
    } catch (const std::exception &) {
        log(QStringLiteral("Error scanning file %1").arg(path));
    }
    if (m_includeRec >= 0 && m_includeRec < m_includes.size()) {
        QString &list = m_includes[m_includeRec].IncludeList;
        list.chop(1);
    }
    m_includeRec = -1;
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
    QStringList refreshed;
    refreshFile(FileName, IsProjectFile, OnlyIfNotParsed, UpdateView, refreshed);
}

void TCppParser::refreshFile(const QString &FileName, bool IsProjectFile, bool OnlyIfNotParsed,
                             bool UpdateView, QStringList &refreshed)
{
    if (!Enabled)
        return;
    const QString name = NormalFilePath(FileName);
    if (name.isEmpty() || (OnlyIfNotParsed && ContainsFile(m_scannedFiles, name)))
        return;
    if (OnBusy)
        OnBusy();
    QString source;
    QString header;
    if (IsSourceFile(name))
        std::tie(source, header) = SourcePair(name);
    else if (IsHeaderFile(name))
        header = name;
    refreshed << source << header;

    m_removedClasses.Clear();
    removeFile(source);
    removeFile(header);
    for (const QString &file : {source, header}) {
        if (file.isEmpty())
            continue;
        if (IsProjectFile) {
            if (!ContainsFile(m_projectFiles, file))
                m_projectFiles.append(file);
        } else {
            removeFileFrom(m_projectFiles, file);
        }
    }
    m_filesToScan.clear();
    if (!header.isEmpty())
        ParseOneFile(header, !isSystemFile(header), true, true);
    if (!source.isEmpty())
        ParseOneFile(source, !isSystemFile(source), true, true);
    if (OnStartParsing)
        OnStartParsing();
    qsizetype i = 0;
    while (i < m_filesToScan.size()) {
        const QString file = m_filesToScan[i];
        if (OnTotalProgress)
            OnTotalProgress(file, int(m_filesToScan.size()), 1);
        if (!ContainsFile(m_scannedFiles, file)) {
            ParseOneFile(file, !isSystemFile(file), true, true);
            if (const qsizetype at = m_filesToScan.indexOf(file); at >= 0)
                m_filesToScan.removeAt(at);
        } else {
            ++i;
        }
    }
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
    statementsChanged();
    const auto belongs = [&](const TStatement &s) {
        return SameFileName(s.FileName, path) || SameFileName(s.OtherFile, path);
    };
    // Statements of a cached file may go too; the ones below BaseIndex must stay the cached ones,
    // or the file's statements parsed again would count as cached.
    int removedCached = 0;
    for (qsizetype i = 0; i < m_statements.size(); ++i) {
        const TStatement &s = m_statements[i];
        if (!belongs(s))
            continue;
        if (s.Kind == TStatementKind::Class)
            m_removedClasses.Add(s.Id);
        if (i < m_baseIndex)
            ++removedCached;
    }
    m_statements.removeIf(belongs);
    m_baseIndex -= removedCached;
    removeFileFrom(m_scannedFiles, path);
    for (qsizetype i = 0; i < m_includes.size(); ++i) {
        if (SameFileName(m_includes[i].FileName, path)) {
            m_includes.removeAt(i);
            break;
        }
    }
}

// `refreshed` holds the files re-read during this refresh; re-reading them again could only
// repeat the work, and structures that name each other as bases would otherwise refresh each
// other without end.
void TCppParser::refreshDependants(QStringList &refreshed)
{
    if (m_removedClasses.Count() == 0)
        return;
    QStringList ids;
    for (int i = 0; i < m_removedClasses.Count(); ++i)
        ids << QString::number(m_removedClasses.Items(i));
    QStringList files;
    for (qsizetype i = m_baseIndex; i < m_statements.size(); ++i) {
        const TStatement &s = m_statements[i];
        if (s.BaseIds.isEmpty() || ContainsFile(files, s.FileName))
            continue;
        for (const QString &id : ids) {
            if (s.BaseIds.contains(id)) {
                files << s.FileName;
                break;
            }
        }
    }
    files.sort();
    for (const QString &file : files) {
        if (ContainsFile(refreshed, file))
            continue;
        refreshFile(file, ContainsFile(m_projectFiles, file), false, false, refreshed);
    }
}

void TCppParser::ResolveBaseLinks()
{
    for (qsizetype i = m_baseIndex; i < m_statements.size(); ++i) {
        TStatement &s = m_statements[i];
        if (s.Kind != TStatementKind::Class || s.BaseNames.isEmpty())
            continue;
        const QStringList names = s.BaseNames.split(u',');
        QString result;
        int matches = 0;
        for (const TStatement &candidate : std::as_const(m_statements)) {
            if (candidate.Kind != TStatementKind::Class)
                continue;
            for (const QString &name : names) {
                if (candidate.ShortName.compare(name, Qt::CaseInsensitive) == 0) {
                    result += QString::number(candidate.Id) + u',';
                    if (++matches == names.size())
                        break;
                }
            }
        }
        if (matches == names.size()) {
            result.chop(1);
            s.BaseNames.clear();
            s.BaseIds = result;
        }
    }
}

void TCppParser::ClearStatements(bool KeepCached)
{
    if (OnBusy)
        OnBusy();
    m_outstanding.clear();
    m_filesToScan.clear();
    if (Tokenizer)
        Tokenizer->ClearTokens();
    if (OnStartParsing)
        OnStartParsing();
    statementsChanged();
    if (KeepCached) {
        QStringList gone;
        for (qsizetype i = m_baseIndex; i < m_statements.size(); ++i) {
            const TStatement &s = m_statements[i];
            if (s.FromCache)
                continue;
            const QString &file =
                ContainsFile(m_scannedFiles, s.FileName) ? s.FileName : s.OtherFile;
            if (!ContainsFile(gone, file))
                gone << file;
        }
        // A file whose statements went is no longer read; its include record goes with it, or
        // reading it again would leave two.
        for (const QString &file : std::as_const(gone)) {
            removeFileFrom(m_scannedFiles, file);
            removeFileFrom(m_cacheContents, file);
            m_includes.removeIf(
                [&](const TIncludesRec &rec) { return SameFileName(rec.FileName, file); });
        }
        QList<TStatement> kept = m_statements.mid(0, m_baseIndex);
        for (qsizetype i = m_baseIndex; i < m_statements.size(); ++i)
            if (m_statements[i].FromCache)
                kept.append(m_statements[i]);
        m_statements = std::move(kept);
    } else {
        // Everything goes, so do the lists of what was read: a file left in them would never be
        // read again, and its include record is gone.
        m_statements.clear();
        m_scannedFiles.clear();
        m_cacheContents.clear();
        m_includes.clear();
        m_nextId = 0;
        m_baseIndex = 0;
    }
    m_projectFiles.clear();
    if (OnEndParsing)
        OnEndParsing();
    if (OnUpdate)
        OnUpdate();
}

namespace {

bool isMatchable(TStatementKind kind)
{
    return kind == TStatementKind::Class || kind == TStatementKind::Function ||
           kind == TStatementKind::Constructor || kind == TStatementKind::Destructor;
}

} // namespace

void TCppParser::appendStatement(TStatement &&s)
{
    if (m_nameIndexValid && isMatchable(s.Kind))
        m_nameIndex[s.Name].append(int(m_statements.size()));
    m_statements.append(std::move(s));
}

// The newest statement of an accepted kind with that name in the current file or its partner.
int TCppParser::findMatch(const QString &Name, TStatementKind Kind)
{
    if (!m_nameIndexValid) {
        m_nameIndex.clear();
        for (qsizetype i = m_baseIndex; i < m_statements.size(); ++i)
            if (isMatchable(m_statements[i].Kind))
                m_nameIndex[m_statements[i].Name].append(int(i));
        m_nameIndexValid = true;
    }
    const auto found = m_nameIndex.constFind(Name);
    if (found == m_nameIndex.constEnd())
        return -1;
    const bool functionLike = Kind == TStatementKind::Function ||
                              Kind == TStatementKind::Constructor ||
                              Kind == TStatementKind::Destructor;
    const QList<int> &indices = found.value();
    for (qsizetype n = indices.size() - 1; n >= 0; --n) {
        const int i = indices[n];
        if (i < m_baseIndex)
            break;
        const TStatement &s = m_statements[i];
        const bool kindOk = functionLike ? (s.Kind == TStatementKind::Function ||
                                            s.Kind == TStatementKind::Constructor ||
                                            s.Kind == TStatementKind::Destructor)
                                         : s.Kind == Kind;
        // The index holds only statements of this name.
        if (!kindOk)
            continue;
        // The partner is looked up on the first search in a file; many files never search.
        if (!m_currentPair)
            m_currentPair = SourcePair(m_currentFile);
        const QString &a = m_currentPair->first;
        const QString &b = m_currentPair->second;
        if ((!a.isEmpty() && s.FileName.size() == a.size() && SameFileName(s.FileName, a)) ||
            (!b.isEmpty() && s.FileName.size() == b.size() && SameFileName(s.FileName, b)))
            return i;
    }
    return -1;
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
    while (lead < name.size() && (name[lead] == u'*' || name[lead] == u'&'))
        ++lead;
    if (lead > 0) {
        type += name.left(lead);
        name.remove(0, lead);
    }
    QString shortName = name;
    if (Kind == TStatementKind::Function) {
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
        const int match = findMatch(shortName, Kind);
        if (match >= 0 && m_statements[match].IsDeclaration != IsDeclaration) {
            TStatement &other = m_statements[match];
            other.OtherLine = Line;
            other.OtherFile = m_currentFile;
            if ((Kind == TStatementKind::Constructor || Kind == TStatementKind::Destructor) &&
                other.Kind == TStatementKind::Function)
                other.Kind = Kind;
            m_lastId = other.Id;
            return other.Id;
        }
    }
    TStatement s;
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
    s.Line = s.OtherLine = Line;
    s.FileName = s.OtherFile = m_currentFile;
    s.InBrowser = m_currentVisible && InBrowser;
    s.FromCache = false;
    s.InProjectFile = m_currentInProject;
    appendStatement(std::move(s));
    ++m_nextId;
    m_lastId = m_statements.last().Id;
    return m_lastId;
}

int TCppParser::addHere(int Id, const QString &DeclText, const QString &TypeText,
                        const QString &Name, const QString &Args, int Line, TStatementKind Kind,
                        bool InBrowser, bool ForceNew, bool IsDeclaration)
{
    return addStatement(Id, currentParent(), DeclText, TypeText, Name, Args, Line, Kind,
                        currentScope(), m_visibility, InBrowser, ForceNew, IsDeclaration);
}

int TCppParser::takeOutstanding(const QString &Name)
{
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
    if (m_level == 0)
        return TStatementScope::Global;
    return m_classStack.Count() > 0 ? TStatementScope::Member : TStatementScope::Local;
}

int TCppParser::currentParent() const
{
    return m_classStack.Count() > 0 ? m_classStack.Items(m_classStack.Count() - 1) : -1;
}

} // namespace Quilor
