/*
 * Pairs a source with its header by file name alone, without reading either file. The parser's
 * pair for the file wins; the project list is searched only when that side of the pair is empty.
 */
#include "insight/partnerfile.h"

#include "insight/cppparser.h"
#include "shell/filenames.h"

#include <QFileInfo>

namespace Quilor {

QString PartnerFile(const QString &file, const QStringList &projectFiles)
{
    const bool isSource = TCppParser::IsSourceFile(file);
    // A file without an extension counts as a header to the parser, but has no partner here.
    const bool isHeader =
        !isSource && TCppParser::IsHeaderFile(file) && !QFileInfo(file).suffix().isEmpty();
    if (!isSource && !isHeader)
        return {};
    const auto [source, header] = TCppParser::SourcePair(file);
    const QString &beside = isSource ? header : source;
    if (!beside.isEmpty())
        return beside;
    // Only the last suffix is cut: "uart.test.c" looks for "uart.test" and so does not match
    // "uart.h".
    const QString baseName = QFileInfo(file).completeBaseName();
    for (const QString &candidate : projectFiles) {
        // A name that passes both tests counts as a source, as it does for the file itself above.
        const bool otherKind =
            isSource ? TCppParser::IsHeaderFile(candidate) && !TCppParser::IsSourceFile(candidate)
                     : TCppParser::IsSourceFile(candidate);
        if (otherKind && SameFileName(QFileInfo(candidate).completeBaseName(), baseName) &&
            !SameFileName(candidate, file))
            return candidate;
    }
    return {};
}

} // namespace Quilor
