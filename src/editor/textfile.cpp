#include "editor/textfile.h"

#include "shell/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace Quilor {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool firstLineEndIsCrLf(QStringView text)
{
    const qsizetype lf = text.indexOf(u'\n');
    const qsizetype cr = text.indexOf(u'\r');
    if (cr < 0)
        return false;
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

DecodedText DecodeText(const QByteArray &bytes)
{
    DecodedText result;
    QByteArrayView body(bytes);
    if (body.startsWith(kUtf8Bom))
        body = body.sliced(kUtf8Bom.size());
    // The mark is taken off above; the decoder must not drop a second one as well.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        result.format.encoding = TextFormat::Encoding::Utf8;
        result.format.byteOrderMark = body.size() != bytes.size();
        result.text = std::move(text);
    } else {
        result.format.encoding = TextFormat::Encoding::Latin1;
        result.text = QString::fromLatin1(bytes);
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
    TextFormat written = format;
    if (!WriteFileAtomically(path, EncodeText(text, written), error))
        return false;
    format = written;
    return true;
}

bool IsReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool MakeFileWritable(const QString &path)
{
    QFile file(path);
    return file.setPermissions(file.permissions() | QFileDevice::WriteOwner |
                               QFileDevice::WriteUser) &&
           !IsReadOnlyFile(path);
}

} // namespace Quilor
