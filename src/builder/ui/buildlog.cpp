#include "builder/ui/buildlog.h"

#include <Qsci/qsciscintilla.h>

namespace Quilor {

void SetBuildLogText(QsciScintilla &log, const QString &text)
{
    // A read-only document refuses every change, the program's own included.
    const bool readOnly = log.isReadOnly();
    log.setReadOnly(false);
    log.setText(text);
    log.setReadOnly(readOnly);
    log.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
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
