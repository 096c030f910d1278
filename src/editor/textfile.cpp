/*
 * Turns file bytes into text and back, with a TextFormat carrying what the text alone cannot tell.
 * Reading classifies the bytes, then decodes them by that result; writing encodes by the format
 * and hands the bytes to an atomic write. The format from the read has to be passed to the write,
 * which may change it.
 */
#include "editor/textfile.h"

#include "shell/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace Quilor {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isAscii(QByteArrayView bytes)
{
    // One OR over all bytes: the compiler runs it in wide registers.
    uchar seen = 0;
    for (const char c : bytes)
        seen |= uchar(c);
    // Bit 7 survives the OR if one byte had it; empty input leaves 0 and counts as ASCII.
    return seen < 0x80;
}

bool firstLineEndIsCrLf(QStringView text)
{
    const qsizetype lf = text.indexOf(u'\n');
    const qsizetype cr = text.indexOf(u'\r');
    if (cr < 0)
        return false;
    // The earlier line end decides: "a\r\nb" has its CR at 1 and LF at 2, so it is CR LF;
    // "a\nb\r\n" has its LF first and is not. A lone CR gives false.
    if (lf < 0 || cr < lf)
        return cr + 1 < text.size() && text[cr + 1] == u'\n';
    return false;
}

bool fitsLatin1(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

TextBytes ClassifyTextBytes(QByteArrayView bytes)
{
    QByteArrayView body = bytes.startsWith(kUtf8Bom) ? bytes.sliced(kUtf8Bom.size()) : bytes;
    if (isAscii(body))
        return {body, TextBytes::Spelling::Ascii};
    if (body.isValidUtf8())
        return {body, TextBytes::Spelling::Utf8};
    // All of `bytes`, not `body`: a mark before invalid UTF-8 stays as three Latin-1 characters,
    // so encoding restores it.
    return {bytes, TextBytes::Spelling::Latin1};
}

DecodedText DecodeText(const QByteArray &bytes)
{
    DecodedText result;
    const TextBytes spelled = ClassifyTextBytes(bytes);
    if (spelled.spelling == TextBytes::Spelling::Latin1) {
        result.format.encoding = TextFormat::Encoding::Latin1;
        result.text = QString::fromLatin1(bytes);
    } else {
        // The mark is taken off already; the decoder must not drop a second one as well.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        result.format.encoding = TextFormat::Encoding::Utf8;
        // The sizes differ only when a mark was taken off.
        result.format.byteOrderMark = spelled.text.size() != bytes.size();
        result.text = utf8.decode(spelled.text);
    }
    result.format.crlf = firstLineEndIsCrLf(result.text);
    return result;
}

QByteArray EncodeText(const QString &text, TextFormat &format)
{
    if (format.encoding == TextFormat::Encoding::Latin1) {
        if (fitsLatin1(text))
            return text.toLatin1();
        format.encoding = TextFormat::Encoding::Utf8;
        format.byteOrderMark = false;
    }
    QByteArray bytes = text.toUtf8();
    if (format.byteOrderMark)
        bytes.prepend(kUtf8Bom);
    return bytes;
}

std::optional<DecodedText> ReadTextFile(const QString &path, QString *error)
{
    const FileBytes file = ReadRegularFile(path, kMaxTextFileBytes);
    if (file.Failure) {
        if (error)
            *error = ReadFailureText(*file.Failure, kMaxTextFileBytes, file.ErrorText);
        return std::nullopt;
    }
    return DecodeText(file.Bytes);
}

bool WriteTextFile(const QString &path, const QString &text, TextFormat &format, QString *error)
{
    // Encoding may switch the copy to UTF-8; the caller's format follows only once the write has
    // succeeded.
    TextFormat written = format;
    if (!WriteFileAtomically(path, EncodeText(text, written), error))
        return false;
    format = written;
    return true;
}

bool IsReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    // A path where nothing exists is not read-only.
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool MakeFileWritable(const QString &path)
{
    QFile file(path);
    // The mode is read afresh afterwards, so true means the owner's write bit was seen set.
    return file.setPermissions(file.permissions() | QFileDevice::WriteOwner |
                               QFileDevice::WriteUser) &&
           !IsReadOnlyFile(path);
}

} // namespace Quilor
