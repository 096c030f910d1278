#pragma once

#include <QString>
#include <QStringList>

namespace Quilor {

// Switch Header/Source: the other half of a source/header pair. First the parser's partner
// beside the file (uart.c ⇄ uart.h), else the first of `projectFiles` with the same base name and
// the other kind (a header kept in another folder). Empty when there is none, or when the file
// is neither a source nor a header.
QString PartnerFile(const QString &file, const QStringList &projectFiles);

} // namespace Quilor
