/*
 * Turns an unsaved text and its details into the bytes of one file and back. Encoding writes a
 * signature line, nine named fields, a blank line and the raw text. Decoding checks size,
 * signature, fields, names, format, time, length and digest in turn, and stops at the first that
 * fails with a reason for the caller. The two sides must change together: a key added to the
 * decoder's required list makes entries written without it unreadable.
 */
#include "recovery/journalentry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Quilor {

namespace {

const QByteArray kSignature = QByteArrayLiteral("Quilor recovery entry 1");
// The header is a few short lines; anything longer is not one of ours.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
const QString kUnnamed = QStringLiteral("unnamed ");

// Guards the text against a torn or damaged file; it need not resist an attacker, who could
// write the digest too, so the fastest of Qt's digests serves.
constexpr auto kTextDigest = QCryptographicHash::Blake2b_256;

QByteArray encodingName(TextFormat::Encoding encoding)
{
    return encoding == TextFormat::Encoding::Latin1 ? "Latin-1" : "UTF-8";
}

// `bytes` counts the digest before it became hex, so 32 asks for 64 characters. Upper case is
// refused: toHex writes lower case, and the text's digest is compared as characters.
bool isHexDigest(const QByteArray &hex, int bytes)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9a-f]*$"));
    return hex.size() == 2 * bytes && digits.match(QString::fromLatin1(hex)).hasMatch();
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The string is not used, but making it is what runs the conversion; until then hasError() has
    // nothing to report. Stateless turns a sequence cut off at the end into an error instead of
    // keeping it for a next call.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

// A path an editor may write to once the user saves: absolute and already clean, so no "." or
// ".." step leads anywhere else than it reads; a NUL would cut it short.
bool isCleanAbsolutePath(const QString &path)
{
    // The comparison also refuses a trailing slash: "/a/b/" cleans to "/a/b" and so differs, just
    // as "/a/../b" differs from "/b".
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && path != u"/" &&
           !path.contains(QChar(u'\0'));
}

std::optional<JournalEntry> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

QString UnnamedEntryName(const QString &caption)
{
    QString number = caption;
    // Caption "file12" leaves "12" and gives "unnamed 12". The qMin keeps the count within a
    // caption shorter than four characters, which ends up empty.
    number.remove(0, int(qMin<qsizetype>(4, number.size()))); // "file"
    return kUnnamed + number;
}

bool IsUnnamedEntryName(const QString &name)
{
    // At most nine digits keep the number within a 32-bit int.
    static const QRegularExpression unnamed(QStringLiteral("^unnamed [0-9]{1,9}$"));
    return unnamed.match(name).hasMatch();
}

QByteArray EncodeJournalEntry(const JournalEntry &entry)
{
    QByteArray header = kSignature + '\n';
    auto add = [&header](const char *key, const QByteArray &value) {
        header += key + QByteArrayLiteral(": ") + value + '\n';
    };
    // Percent encoding turns a line break in a path into "%0A", so a name can neither end its line
    // early nor form the blank line that closes the header. Slashes and spaces stay readable.
    add("Name", entry.Name.toUtf8().toPercentEncoding("/ "));
    add("Encoding", encodingName(entry.Format.encoding));
    add("ByteOrderMark", entry.Format.byteOrderMark ? "yes" : "no");
    add("LineEnd", entry.Format.crlf ? "CRLF" : "LF");
    // "none" stands for an empty digest; the decoder leaves BasedOn empty when it meets it.
    add("BasedOn", entry.BasedOn.isEmpty() ? QByteArray("none") : entry.BasedOn.toHex());
    add("Changed", entry.Changed.toUTC().toString(Qt::ISODateWithMs).toLatin1());
    add("Project", entry.Project.toUtf8().toPercentEncoding("/ "));
    add("Length", QByteArray::number(entry.Text.size()));
    add("Digest", QCryptographicHash::hash(entry.Text, kTextDigest).toHex());
    return header + '\n' + entry.Text;
}

std::optional<JournalEntry> DecodeJournalEntry(const QByteArray &bytes, QString *error)
{
    if (bytes.size() > kMaxJournalEntryBytes)
        return fail(error, QStringLiteral("the entry is larger than a source may be"));
    // The first blank line ends the header, as the encoder writes none inside it; blank lines in
    // the text come later and don't matter. `end` is the line break of the last field, so
    // left(end) splits without an empty line at the end.
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0 || end > kMaxHeaderBytes)
        return fail(error, QStringLiteral("the entry has no complete header"));
    QList<QByteArray> lines = bytes.left(end).split('\n');
    if (lines.takeFirst() != kSignature)
        return fail(error, QStringLiteral("the entry does not start as a recovery entry"));
    QMap<QByteArray, QByteArray> fields;
    for (const QByteArray &line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(": ");
        // A line needs a key before its first ": ". A repeated key is refused, as the map would
        // otherwise keep just the later value. Keys not in the list below are let through and
        // ignored.
        if (colon <= 0 || fields.contains(line.left(colon)))
            return fail(error, QStringLiteral("the entry's header is malformed"));
        fields.insert(line.left(colon), line.mid(colon + 2));
    }
    for (const char *key : {"Name", "Encoding", "ByteOrderMark", "LineEnd", "BasedOn", "Changed",
                            "Project", "Length", "Digest"}) {
        if (!fields.contains(key))
            return fail(error,
                        QStringLiteral("the entry's header lacks ") + QLatin1StringView(key));
    }

    JournalEntry entry;
    const QByteArray name = QByteArray::fromPercentEncoding(fields["Name"]);
    const QByteArray project = QByteArray::fromPercentEncoding(fields["Project"]);
    // Checked before the conversion, because fromUtf8 puts U+FFFD in place of bad bytes and the
    // entry would then name another file.
    if (!isValidUtf8(name) || !isValidUtf8(project))
        return fail(error, QStringLiteral("the entry names a file in no known spelling"));
    entry.Name = QString::fromUtf8(name);
    if (!IsUnnamedEntryName(entry.Name) && !isCleanAbsolutePath(entry.Name))
        return fail(error, QStringLiteral("the entry names no usable file"));
    entry.Project = QString::fromUtf8(project);
    if (!entry.Project.isEmpty() && !isCleanAbsolutePath(entry.Project))
        return fail(error, QStringLiteral("the entry names no usable project"));

    const QByteArray encoding = fields["Encoding"];
    if (encoding != "UTF-8" && encoding != "Latin-1")
        return fail(error, QStringLiteral("the entry's encoding is unknown"));
    entry.Format.encoding =
        encoding == "UTF-8" ? TextFormat::Encoding::Utf8 : TextFormat::Encoding::Latin1;
    const QByteArray mark = fields["ByteOrderMark"];
    const QByteArray lineEnd = fields["LineEnd"];
    if ((mark != "yes" && mark != "no") || (lineEnd != "LF" && lineEnd != "CRLF"))
        return fail(error, QStringLiteral("the entry's text format is malformed"));
    entry.Format.byteOrderMark = mark == "yes";
    entry.Format.crlf = lineEnd == "CRLF";

    const QByteArray basedOn = fields["BasedOn"];
    if (basedOn != "none") {
        if (!isHexDigest(basedOn, 32))
            return fail(error, QStringLiteral("the entry's file digest is malformed"));
        entry.BasedOn = QByteArray::fromHex(basedOn);
    }
    entry.Changed =
        QDateTime::fromString(QString::fromLatin1(fields["Changed"]), Qt::ISODateWithMs);
    if (!entry.Changed.isValid())
        return fail(error, QStringLiteral("the entry's time is malformed"));

    bool numeric = false;
    const qint64 length = fields["Length"].toLongLong(&numeric);
    const qsizetype textStart = end + 2;
    // With the blank line found at 200 the text starts at 202, so a file of 250 bytes must give
    // its length as 48.
    if (!numeric || length < 0 || length != bytes.size() - textStart)
        return fail(error, QStringLiteral("the entry is truncated or too long"));
    entry.Text = bytes.mid(textStart);
    if (!isHexDigest(fields["Digest"], 32) ||
        QCryptographicHash::hash(entry.Text, kTextDigest).toHex() != fields["Digest"])
        return fail(error, QStringLiteral("the entry's text is damaged"));
    if (!isValidUtf8(entry.Text))
        return fail(error, QStringLiteral("the entry's text is not UTF-8"));
    return entry;
}

} // namespace Quilor
