#pragma once

#include "insight/textpool.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>

namespace Quilor {

enum class TStatementKind : quint8
{
    Class,
    Function,
    Constructor,
    Destructor,
    Variable,
    Typedef,
    Enum,
    Preprocessor,
    Unknown
};
constexpr int kStatementKindCount = 9;

enum class TStatementScope : quint8
{
    Global,
    Local,
    Member
};

enum class TStatementVisibility : quint8
{
    Public,
    Published,
    Private,
    Protected,
    None
};

// One recognised declaration. Paths are absolute, spelled as the file system spells them.
struct TStatement
{
    int Id = -1;
    int ParentId = -1;
    QString DeclText;
    QString TypeText;
    QString Name;
    QString Args;
    QString ShortName;
    TStatementKind Kind = TStatementKind::Unknown;
    QString BaseIds;
    QString BaseNames;
    TStatementScope Scope = TStatementScope::Global;
    TStatementVisibility Visibility = TStatementVisibility::None;
    bool IsDeclaration = false;
    int OtherLine = 0;
    int Line = 0;
    QString OtherFile;
    QString FileName;
    bool InBrowser = false;
    bool FromCache = false;
    bool InProjectFile = false;

    bool operator==(const TStatement &) const = default;
};

} // namespace Quilor

// Moving a statement is moving its strings, which Qt relocates by copying bytes.
Q_DECLARE_TYPEINFO(Quilor::TStatement, Q_RELOCATABLE_TYPE);

namespace Quilor {

// The parser's statements, packed: each is a few numbers, its texts are kept once in a pool,
// and reading one gives a TStatement made from them (a copy: keep the index, not a reference,
// across changes). Only the parser changes the list.
//
// Besides the list the class keeps the indexes the parser searches by, so that every search
// costs the same however many files are parsed: a statement keeps a stamp that grows along the
// list, an index refers to statements by stamp, and a stamp's place in the list is found by a
// search that starts from the end, where most searches land.
class TStatementList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TStatement;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = TStatement;

        const_iterator() = default;
        const_iterator(const TStatementList *list, qsizetype i) : m_list(list), m_i(i) {}
        TStatement operator*() const { return m_list->at(m_i); }
        TStatement operator[](qsizetype n) const { return m_list->at(m_i + n); }
        const_iterator &operator++() { return ++m_i, *this; }
        const_iterator operator++(int) { return {m_list, m_i++}; }
        const_iterator &operator--() { return --m_i, *this; }
        const_iterator operator--(int) { return {m_list, m_i--}; }
        const_iterator &operator+=(qsizetype n) { return m_i += n, *this; }
        const_iterator &operator-=(qsizetype n) { return m_i -= n, *this; }
        const_iterator operator+(qsizetype n) const { return {m_list, m_i + n}; }
        const_iterator operator-(qsizetype n) const { return {m_list, m_i - n}; }
        qsizetype operator-(const_iterator other) const { return m_i - other.m_i; }
        auto operator<=>(const const_iterator &other) const { return m_i <=> other.m_i; }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

    private:
        const TStatementList *m_list = nullptr;
        qsizetype m_i = 0;
    };

    qsizetype size() const { return m_records.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    TStatement at(qsizetype i) const;
    TStatement operator[](qsizetype i) const { return at(i); }
    TStatement first() const { return at(0); }
    TStatement last() const { return at(size() - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    QList<TStatement> mid(qsizetype pos, qsizetype length = -1) const;
    QList<TStatement> toList() const { return mid(0); }

    // Single fields, without building the whole statement.
    int IdAt(qsizetype i) const { return m_records[i].Id; }
    int ParentIdAt(qsizetype i) const { return m_records[i].ParentId; }
    bool InBrowserAt(qsizetype i) const { return m_records[i].Flags & kInBrowser; }
    QString BaseIdsAt(qsizetype i) const { return m_texts.Text(m_records[i].BaseIds); }
    TStatementKind KindAt(qsizetype i) const { return TStatementKind(m_records[i].Kind); }
    bool IsDeclarationAt(qsizetype i) const { return m_records[i].Flags & kDeclaration; }
    QString NameAt(qsizetype i) const { return m_texts.Text(m_records[i].Name); }
    QString TypeTextAt(qsizetype i) const { return m_texts.Text(m_records[i].TypeText); }
    QString ArgsAt(qsizetype i) const { return m_texts.Text(m_records[i].Args); }
    // Index of the first statement whose Name is exactly that, or -1.
    qsizetype IndexOfName(QStringView Name) const;
    // Calls take(TypeText, Name, Args) for each statement in list order, with the texts where the
    // list keeps them.
    template <class Take> void ForEachSignature(Take take) const
    {
        for (const Record &r : m_records)
            take(m_texts.View(r.TypeText), m_texts.View(r.Name), m_texts.View(r.Args));
    }
    // Index of the first statement with that Id, or -1.
    qsizetype IndexOfId(int Id) const;

    // What the parser does to the list. `Base` is the parser's BaseIndex: statements below it
    // came from the cache and are never matched.

    // The file that statements are added for, until the next call.
    void SetCurrentFile(const QString &FileName);
    // Appends a statement of the current file: its FileName and OtherFile are not read.
    void Append(const TStatement &s);
    // A file as the list knows it, or -1 for a file it holds nothing of.
    qint64 FileKeyOf(const QString &FileName) const { return findFileKey(FileName); }
    // Two files to search in.
    struct TFilePair
    {
        qint64 A = -1;
        qint64 B = -1;
    };
    // The newest statement at or above Base of that kind's group (structures, or functions with
    // constructors and destructors), named exactly Name, in one of the two files. -1 if none.
    qsizetype FindMatch(QStringView Name, TStatementKind Kind, TFilePair Files,
                        qsizetype Base) const;
    // The statement becomes the other half of one found in the current file.
    void SetOtherHalf(qsizetype i, int OtherLine, TStatementKind Kind);
    void SetLastBaseNames(const QString &BaseNames);

    struct TRemoved
    {
        // Ids of the structures that went, in list order.
        QList<int> ClassIds;
        // How many of them stood below Base.
        qsizetype BelowBase = 0;
    };
    // Removes every statement whose FileName or OtherFile is the file. Apart from the one move
    // that closes the gap (the list keeps its order, so what stands behind moves up), it costs
    // what the file holds, however long the list.
    TRemoved RemoveFile(const QString &FileName, qsizetype Base);
    // Removes the statements at or above Base that did not come from the cache, reading only
    // those; returns, for each, its FileName when `Pick` says so, else its OtherFile, each file
    // once, in list order.
    QStringList RemoveParsed(qsizetype Base, const std::function<bool(const QString &)> &Pick);
    void Clear();

    // Resolves the base-class names of the structures at or above Base: a structure whose names
    // each match the ShortName (ignoring case) of exactly as many structures of the whole list
    // gets their Ids.
    void ResolveBaseLinks(qsizetype Base);
    // FileName of each statement at or above Base whose BaseIds text contains one of the Ids
    // (as plain text), each file once, in list order.
    QStringList FilesWithBaseIds(const QList<int> &Ids, qsizetype Base);

    // A statement loaded from the cache, its texts as the cache holds them.
    struct TCacheEntry
    {
        int Id;
        int ParentId;
        int OtherLine;
        int Line;
        TStatementKind Kind;
        TStatementScope Scope;
        TStatementVisibility Visibility;
        bool IsDeclaration;
        // DeclText, TypeText, Name, Args, ShortName, OtherFile, FileName, BaseIds, BaseNames,
        // each its bytes up to the first zero byte, as UTF-8; a bit of Ascii for each that is
        // plain ASCII.
        QByteArrayView Texts[9];
        quint16 Ascii;
    };
    void AppendCached(const TCacheEntry &e);
    // Room for n more statements of about that many text bytes in all.
    void Reserve(qsizetype n, qsizetype textBytes);

private:
    struct Record
    {
        // The stamp of the statement before this one with the same match key, or 0.
        quint64 PrevSameKey;
        qint32 Id;
        qint32 ParentId;
        qint32 Line;
        qint32 OtherLine;
        quint32 DeclText;
        quint32 TypeText;
        quint32 Name;
        quint32 Args;
        quint32 ShortName;
        quint32 BaseIds;
        quint32 BaseNames;
        quint32 FileName;
        quint32 OtherFile;
        quint8 Kind;
        quint8 Scope;
        quint8 Visibility;
        quint8 Flags;
    };
    enum : quint8
    {
        kDeclaration = 1,
        kInBrowser = 2,
        kFromCache = 4,
        kInProjectFile = 8,
        // The statement is in its match chain.
        kChained = 16
    };
    // DeclText values that stand for the text made of TypeText, Name and Args.
    static constexpr quint32 kDeclSpaced = 0xFFFFFFFFu;    // "type name" + args
    static constexpr quint32 kDeclTwoSpaces = 0xFFFFFFFEu; // "type name args"
    static constexpr quint32 kDeclJoined = 0xFFFFFFFDu;    // type + name + args
    struct Range
    {
        quint64 From;
        quint64 To;
    };

    quint32 declCode(QStringView decl, QStringView type, QStringView name, QStringView args);
    QString declText(const Record &r) const;
    quint32 fileKey(quint32 fileText);
    quint32 keyOf(quint32 fileText) const;
    qint64 findFileKey(const QString &path) const;
    static int groupOf(quint8 kind);
    static quint64 matchKey(quint32 name, quint32 fileKey, int group);
    qsizetype indexOfStamp(quint64 stamp) const;
    qsizetype lowerBoundStamp(quint64 stamp) const;
    quint64 stampAt(qsizetype i) const { return i < m_stamps.size() ? m_stamps[i] : ~quint64(0); }
    void push(const Record &r);
    void addToFile(quint32 fileKey, quint64 stamp);
    void unlink(qsizetype i);
    void removeMarked(const QList<qsizetype> &sorted);
    void indexClass(qsizetype i);

    TTextPool m_texts;
    QList<Record> m_records;
    QList<quint64> m_stamps;
    quint64 m_nextStamp = 1;

    quint32 m_currentFile = 0;
    quint32 m_currentKey = 0;
    // The file key of every file text, when file names ignore case; else a file text is its key.
    QHash<quint32, quint32> m_fileKeys;
    // Stamps of the statements whose FileName or OtherFile is a file, by its key; stale entries
    // are passed over.
    QHash<quint32, QList<Range>> m_byFile;
    // The entry of m_byFile used last; any other change to m_byFile forgets it.
    QList<Range> *m_lastRanges = nullptr;
    quint32 m_lastRangesKey = 0;
    // The newest structure and the newest function of each name in each file.
    QHash<quint64, quint64> m_matchHeads;
    // Structures by a key of their ShortName that names equal but for letter case share; built
    // when first needed.
    QHash<quint64, QList<quint64>> m_classesByName;
    bool m_classesIndexed = false;
    // Statements given base-class names, and those given base Ids, in list order; entries that
    // no longer hold are dropped as they are met.
    QList<quint64> m_pendingBases;
    QList<quint64> m_withBaseIds;
    // The texts of the cache entry loaded last, by field.
    quint32 m_lastCached[9] = {};
};

} // namespace Quilor
