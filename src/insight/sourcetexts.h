#pragma once

#include "insight/filelists.h"
#include "insight/macroscan.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Quilor {

// The texts the lookups read: an open editor's text where there is one, else the file's bytes
// on disk (UTF-8 where valid, else Latin-1). A file that cannot be read, or is larger than
// MaxFileSize, reads as empty. Each file is read once.
class SourceTexts
{
public:
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // `openTexts` by full path.
    explicit SourceTexts(QHash<QString, QString> openTexts) : m_texts(std::move(openTexts)) {}

    const QString &Text(const QString &file);
    // Line n (from 1) without its line end; empty past the end.
    QString Line(const QString &file, int line);
    // The `#define` lines of the C files and headers among `files`.
    QList<MacroDefinition> Macros(const QStringList &files, bool fromLibrary);

private:
    QHash<QString, QString> m_texts;
};

// The files `file` includes itself, as the parser's include records name them: a full path where
// the parser found the file, else the name as written ("avr/io.h").
QStringList DirectIncludes(const QList<TIncludesRec> &includes, const QString &file);

} // namespace Quilor
