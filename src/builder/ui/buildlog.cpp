#include "builder/ui/buildlog.h"

#include <Qsci/qsciscintilla.h>

namespace Quilor {

namespace {

// The log is handed to the control in slices: converting a whole run's output to UTF-8 at once
// (and the control's copy of every insertion into its undo history and its accessibility event)
// would hold the text several times over. The slices go in from the last to the first, each at
// the start: the control works out the character offset of every insertion by counting from the
// start of the document, so appending slices would take time that grows with the square of the
// text.
constexpr qsizetype kSliceChars = 1024 * 1024;
// The document is given room in this many steps, not all at once: a text held nowhere else is
// freed as it goes in, so the two are never held whole at the same time.
constexpr qsizetype kRoomSteps = 4;

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair is four bytes, two for each half.
        bytes += unit < 0x80 ? 1 : unit < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return bytes;
}

} // namespace

void SetBuildLogText(QsciScintilla &log, QString text)
{
    // Shortening a shared text would copy what is left of it for every slice.
    const bool release = text.isDetached();
    // A read-only document refuses every change, the program's own included.
    const bool readOnly = log.isReadOnly();
    log.setReadOnly(false);
    log.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, false);
    log.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    const qsizetype bytes = utf8Length(text) + 1;
    const qsizetype roomStep = bytes / kRoomSteps + 1;
    qsizetype room = 0;
    qsizetype inserted = 0;
    for (qsizetype end = text.size(); end > 0;) {
        qsizetype start = qMax<qsizetype>(0, end - kSliceChars);
        // A surrogate pair stays whole.
        if (start > 0 && text[start].isLowSurrogate())
            --start;
        const QByteArray slice = QStringView(text).sliced(start, end - start).toUtf8();
        inserted += slice.size();
        if (inserted >= room) {
            room = qMin(bytes, inserted + roomStep);
            log.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, (unsigned long)room);
        }
        log.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, slice.constData());
        end = start;
        if (release) {
            text.truncate(end);
            text.squeeze();
        }
    }
    log.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, true);
    log.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    log.setReadOnly(readOnly);
    log.setModified(false);
}

void AppendBuildLogText(QsciScintilla &log, const QString &text)
{
    const bool readOnly = log.isReadOnly();
    log.setReadOnly(false);
    log.append(text);
    log.setReadOnly(readOnly);
    log.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    log.setModified(false);
    log.SendScintilla(QsciScintillaBase::SCI_SCROLLTOEND);
}

void ShowBuildLogLine(QsciScintilla &log, int line)
{
    if (line < 1)
        return;
    log.setCursorPosition(line - 1, 0);
    log.SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
    log.SendScintilla(QsciScintillaBase::SCI_VERTICALCENTRECARET);
}

} // namespace Quilor
