#pragma once

#include "shell/regularfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Quilor {

// How a source file's bytes were spelled, so that saving writes them back the same way.
struct TextFormat
{
    enum class Encoding
    {
        Utf8,
        Latin1
    };
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;
    // The line end that new lines get: the file's first line end, LF when it has none.
    bool crlf = false;
};

struct DecodedText
{
    QString text; // line ends exactly as in the file
    TextFormat format;
};

// A file's bytes as they are read: UTF-8 without its byte-order mark when they are valid UTF-8,
// else Latin-1, every byte one character.
struct TextBytes
{
    enum class Spelling
    {
        Ascii,  // UTF-8 with every byte below 0x80: a byte is a character
        Utf8,   // with multi-byte characters
        Latin1, // not valid UTF-8: a byte is a character
    };
    QByteArrayView text; // without the UTF-8 byte-order mark
    Spelling spelling = Spelling::Ascii;
};

TextBytes ClassifyTextBytes(QByteArrayView bytes);

// The text of the bytes as ClassifyTextBytes spells them (a leading byte-order mark is taken off
// and remembered). Line ends are left as they are, so encoding the text again with the returned
// format gives the same bytes.
DecodedText DecodeText(const QByteArray &bytes);

// The text's bytes in `format`. A Latin-1 text holding a character that Latin-1 cannot spell is
// written as UTF-8 instead (and `format` says so afterwards) rather than losing that character.
QByteArray EncodeText(const QString &text, TextFormat &format);

// A source larger than this is not opened.
constexpr qint64 kMaxTextFileBytes = kMaxSourceFileBytes;

// Reads a whole text file; nothing (with a message in `error`) when it cannot be read, is not a
// regular file or is larger than kMaxTextFileBytes.
std::optional<DecodedText> ReadTextFile(const QString &path, QString *error = nullptr);

// Writes the text atomically: the old file stays whole when any byte cannot be written.
bool WriteTextFile(const QString &path, const QString &text, TextFormat &format,
                   QString *error = nullptr);

// A file is read-only when its mode gives its owner no write permission (the stand-in for the
// read-only attribute; root is not exempt, as it is not from the attribute).
bool IsReadOnlyFile(const QString &path);
// Gives the owner write permission, keeping the other mode bits; false when that fails.
bool MakeFileWritable(const QString &path);

} // namespace Quilor
