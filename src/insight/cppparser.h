#pragma once

#include "insight/cpptokenizer.h"
#include "insight/filelists.h"
#include "insight/intlist.h"
#include "insight/statementlist.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quilor {

// An alias met before the structure it names.
struct TOutstandingTypedef
{
    QString Name;
    int Id;
};

// The heuristic C parser: keeps one flat list of the structures, functions, variables and
// enumeration values of the parsed files and of the cached library headers. It never reports a
// syntax error; what it does not understand it steps over.
class TCppParser
{
public:
    using TNotifyEvent = std::function<void()>;
    using TLogStatementEvent = std::function<void(const QString &Msg)>;
    using TProgressEvent = std::function<void(const QString &FileName, int Total, int Current)>;
    using TFileSkippedEvent = std::function<void(const QString &FileName, const QString &Reason)>;

    bool Enabled = true;
    TCppTokenizer *Tokenizer = nullptr;
    bool ParseLocalHeaders = false;
    bool ParseGlobalHeaders = false;
    bool LogStatements = false;
    // A folder searched for include files after the including file's own.
    QString ProjectDir;
    // A file below one of these folders is a system file, hidden from the browser.
    QStringList SystemIncludeFolders;

    TNotifyEvent OnStartParsing;
    TNotifyEvent OnEndParsing;
    TNotifyEvent OnUpdate;
    TNotifyEvent OnBusy;
    TLogStatementEvent OnLogStatement;
    TProgressEvent OnFileProgress;
    TProgressEvent OnTotalProgress;
    // A file that is there but was not parsed: too large, no regular file, unreadable.
    TFileSkippedEvent OnFileSkipped;

    const TStatementList &Statements() const { return m_statements; }
    const QStringList &ScannedFiles() const { return m_scannedFiles.List(); }
    const QStringList &CacheContents() const { return m_cacheContents.List(); }
    const QStringList &FilesToScan() const { return m_filesToScan.List(); }
    const QStringList &ProjectFiles() const { return m_projectFiles.List(); }
    const QList<TIncludesRec> &Includes() const { return m_includes.List(); }
    // Whether the file is among ScannedFiles, its name compared as the platform compares them.
    bool IsFileScanned(const QString &FileName) const;
    int NextId() const { return m_nextId; }
    int BaseIndex() const { return m_baseIndex; }

    void QueueFile(const QString &FileName, bool IsProjectFile);
    void ParseQueue();
    void RefreshFile(const QString &FileName, bool IsProjectFile, bool OnlyIfNotParsed,
                     bool UpdateView);
    void ParseOneFile(const QString &FileName, bool Visible, bool Silent, bool ResolveBases);
    void ClearStatements(bool KeepCached);
    void ResolveBaseLinks();
    int IndexOfStatementId(int Id) const;
    static QString KindName(TStatementKind Kind);

    // The cache of parsed library headers. Saving replaces the file whole or leaves it alone.
    bool SaveCacheFile(const QString &FileName);
    // Appends what a cache holds after dropping everything not cached; a damaged file loads the
    // entries before the damage. Returns true when the whole file was read.
    bool LoadCacheFile(const QString &FileName);
    // The cache's bytes for the current list, as SaveCacheFile writes them.
    QByteArray CacheBytes() const;
    bool LoadCacheBytes(QByteArrayView Bytes);

    static bool IsSourceFile(const QString &FileName);
    static bool IsHeaderFile(const QString &FileName);
    // (source, header) partners of a file; a missing partner is empty.
    static std::pair<QString, QString> SourcePair(const QString &FileName);

private:
    void log(const QString &msg) const;
    void logStatement(const char *prefix, int line, const QString &text) const;
    bool isSystemFile(const QString &path) const;
    // Where an `#include` name (or a queued name) leads: beside the current file, else in
    // ProjectDir, normalised; else the name itself, as written.
    QString includePath(const QString &name);
    // Parsing runs in batches (a queue, a refresh, one file) during which the file system is
    // taken to stay as it is.
    class Batch
    {
    public:
        explicit Batch(TCppParser &parser);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        TCppParser &m_parser;
    };
    void removeFile(const QString &path);
    void refreshDependants(TFileList &refreshed);
    void refreshFile(const QString &FileName, bool IsProjectFile, bool OnlyIfNotParsed,
                     bool UpdateView, TFileList &refreshed);
    int addStatement(int Id, int ParentId, const QString &DeclText, const QString &TypeText,
                     const QString &Name, const QString &Args, int Line, TStatementKind Kind,
                     TStatementScope Scope, TStatementVisibility Visibility, bool InBrowser,
                     bool ForceNew, bool IsDeclaration);
    int addHere(int Id, const QString &DeclText, const QString &TypeText, const QString &Name,
                const QString &Args, int Line, TStatementKind Kind, bool InBrowser, bool ForceNew,
                bool IsDeclaration);
    int findMatch(const QString &Name, TStatementKind Kind);
    int takeOutstanding(const QString &Name);

    // Construct recognition over the tokenizer's list.
    // Past either end of the list every token reads as the end marker.
    QByteArrayView tok(int i) const
    {
        if (i < 0 || i >= m_tokenCount)
            return {"", 1};
        return Tokenizer->Text(i);
    }
    char first(int i) const { return tok(i).front(); }
    char last(int i) const { return tok(i).back(); }
    int lineOf(int i) const;
    QString text(int i) const;
    void mainStep();
    int handlePreprocessor(int i);
    void handleKeyword();
    void handleVisibility();
    void handleEnum();
    void handleStructure(bool IsAlias);
    bool functionTest();
    void handleFunction();
    bool variableTest() const;
    void handleVariable();
    int skipBraceBlock(int i) const;
    // Where a forward walk over the tokens ended. The walks look for tokens by their own text
    // only, so a walk from any token that an earlier one passed over ends where that one did;
    // without this, every token of a long stretch would walk to its end again.
    struct TokenWalk
    {
        int From = -1;
        int To = -1;
    };
    template <class Stop> int walkTo(TokenWalk &walk, int i, Stop stop) const;
    TStatementScope currentScope() const;
    int currentParent() const;

    TStatementList m_statements;
    TFileList m_scannedFiles;
    TFileList m_cacheContents;
    TFileList m_filesToScan;
    TFileList m_projectFiles;
    TIncludeRecords m_includes;
    // Include targets found during the current batch, by the including file's folder and name.
    struct TIncludeTarget
    {
        QString Path;
        bool Found;
    };
    QHash<QString, TIncludeTarget> m_includeTargets;
    int m_batchDepth = 0;
    QList<TOutstandingTypedef> m_outstanding;
    TIntList m_removedClasses;
    int m_nextId = 0;
    int m_baseIndex = 0;

    // The file being parsed and its recognition state.
    QString m_currentFile;
    // The current file and its partner, found on the first search for a match.
    std::optional<TStatementList::TFilePair> m_currentPair;
    bool m_currentIsHeader = false;
    bool m_currentInProject = false;
    bool m_currentVisible = true;
    // The include record of the current file, while it is read.
    std::optional<quint64> m_includeRec;
    int m_index = 0;
    int m_tokenCount = 0;
    int m_level = 0;
    int m_lastId = -1;
    TIntList m_classStack;
    TIntList m_skipList;
    // Per file: the walks of the structure, function, variable and enumeration tests, and the
    // index of the `}` matching each `{` (or of the end marker), found on first use.
    mutable TokenWalk m_structureWalk;
    mutable TokenWalk m_functionWalk;
    mutable TokenWalk m_variableWalk;
    mutable TokenWalk m_enumWalk;
    mutable std::vector<int> m_braceMatch;
    TStatementVisibility m_visibility = TStatementVisibility::None;
};

// A path cleaned, with '/' separators, letter case untouched. A relative path stays relative:
// nothing here depends on the current folder.
QString NormalFilePath(const QString &path);

// One statement as a tab-separated line: Id, ParentId, kind name, scope, visibility,
// declaration flag, line, other line, file, other file, name, type, args, declaration text.
QString StatementLine(const TStatement &s);

} // namespace Quilor
