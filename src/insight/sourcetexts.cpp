/*
 * Supplies file texts to the lookups and reads single lines, macros and include lists out of them.
 * Text is the one way to a file's contents: Line and Macros call it, and it goes to disk only for
 * a file not yet in m_texts. DirectIncludes needs no text, just the parser's records.
 */
#include "insight/sourcetexts.h"

#include "insight/cppparser.h"
#include "shell/filenames.h"

#include <QFile>
#include <QStringDecoder>

namespace Quilor {

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (file.size() > SourceTexts::MaxFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(SourceTexts::MaxFileSize);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid sequence turns the whole file to Latin-1, where every byte is a character,
    // rather than leaving replacement characters in the text.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The quoted, comma-separated paths of an include record ("a","b""c").
QStringList quotedList(const QString &list)
{
    QStringList paths;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c != u'"') {
            if (quoted)
                current += c;
            continue;
        }
        // A doubled quote inside quotes is one literal quote, and its second half is skipped. So
        // "a","b""c" gives a and b"c; the comma falls outside the quotes and is dropped.
        if (quoted && i + 1 < list.size() && list[i + 1] == u'"') {
            current += c;
            ++i;
        } else if (quoted) {
            paths << current;
            current.clear();
            quoted = false;
        } else {
            quoted = true;
        }
    }
    return paths;
}

} // namespace

const QString &SourceTexts::Text(const QString &file)
{
    // Open editors' texts are in the map from the start and so come before the disk. A failed read
    // is stored too, as an empty text. The returned reference points into the map, and a later
    // call that inserts a file can invalidate it.
    auto found = m_texts.find(file);
    if (found == m_texts.end())
        found = m_texts.insert(file, readText(file));
    return *found;
}

QString SourceTexts::Line(const QString &file, int line)
{
    const QString &text = Text(file);
    qsizetype start = 0;
    for (int n = 1; n < line; ++n) {
        start = text.indexOf(u'\n', start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0)
        end = text.size();
    // Drops the carriage return of a CRLF ending. On an empty line end equals start, and end - 1
    // would lie before the line.
    if (end > start && text[end - 1] == u'\r')
        --end;
    return text.mid(start, end - start);
}

QList<MacroDefinition> SourceTexts::Macros(const QStringList &files, bool fromLibrary)
{
    QList<MacroDefinition> macros;
    for (const QString &file : files) {
        if (TCppParser::IsSourceFile(file) || TCppParser::IsHeaderFile(file))
            macros += ScanMacroDefinitions(Text(file), file, fromLibrary);
    }
    return macros;
}

QStringList DirectIncludes(const QList<TIncludesRec> &includes, const QString &file)
{
    for (const TIncludesRec &rec : includes) {
        // The name must match the record's exactly, letter case included, and the first such
        // record is used.
        if (rec.FileName == file)
            return quotedList(rec.IncludeList);
    }
    return {};
}

} // namespace Quilor
