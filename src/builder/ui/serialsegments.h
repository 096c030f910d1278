#pragma once

#include "builder/serialtext.h"

#include <QList>

class QPlainTextEdit;

namespace Quilor {

// Appends received bytes, decoded (DecodeSerialBytes), to `view` as the serial monitor shows
// them: text as it is, every other byte as hex pairs in brackets, in grey. The oldest lines go
// once the view holds more than kSerialMaxCharacters; the view follows the end only while it
// showed the end.
void AppendSerialSegments(QPlainTextEdit &view, const QList<SerialSegment> &segments);

} // namespace Quilor
