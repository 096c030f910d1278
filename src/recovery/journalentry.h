#pragma once

#include "editor/textfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Quilor {

// One editor's unsaved text as the recovery journal keeps it.
struct JournalEntry
{
    // The file's full path, or "unnamed N" for a text that was never saved.
    QString Name;
    QByteArray Text; // UTF-8, line ends as in the editor
    TextFormat Format;
    // The digest of the file's bytes the text started from (as FileSnapshot keeps it); empty
    // when there was no file.
    QByteArray BasedOn;
    QDateTime Changed; // the last change
    // The project file it belonged to; empty when none.
    QString Project;
};

// An entry's file is never larger than this: a text over the source limit is not journaled.
constexpr qint64 kMaxJournalEntryBytes = kMaxTextFileBytes + 64 * 1024;

// The name of a text that was never saved, for its tab caption "fileN".
QString UnnamedEntryName(const QString &caption);
bool IsUnnamedEntryName(const QString &name);

// The bytes of the entry's file: a header of "Key: value" lines, a blank line, then the text.
// The header carries the text's length and digest, so a torn or damaged file is recognised.
QByteArray EncodeJournalEntry(const JournalEntry &entry);

// The entry back from its file's bytes, checked as input from outside: nothing, with the reason
// in `error`, when any field is missing or malformed, the name is neither a clean absolute path
// nor "unnamed N", the text is not UTF-8, or its length or digest do not match.
std::optional<JournalEntry> DecodeJournalEntry(const QByteArray &bytes, QString *error = nullptr);

} // namespace Quilor
