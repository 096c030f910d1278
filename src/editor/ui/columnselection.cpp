/*
 * Redirects input of the editing control while column mode is on. Shifted cursor keys are replaced
 * by rectangle commands, and a plain left press is changed in place to look like a Ctrl press, so
 * the control does the selecting itself. When the mode is off, events pass untouched.
 */
#include "editor/ui/columnselection.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QMouseEvent>

namespace Quilor {

namespace {

// Shift with a cursor key, and the command that extends a rectangle the same way.
int rectangleCommand(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QsciScintillaBase::SCI_CHARLEFTRECTEXTEND;
    case Qt::Key_Right:
        return QsciScintillaBase::SCI_CHARRIGHTRECTEXTEND;
    case Qt::Key_Up:
        return QsciScintillaBase::SCI_LINEUPRECTEXTEND;
    case Qt::Key_Down:
        return QsciScintillaBase::SCI_LINEDOWNRECTEXTEND;
    case Qt::Key_Home:
        return QsciScintillaBase::SCI_VCHOMERECTEXTEND;
    case Qt::Key_End:
        return QsciScintillaBase::SCI_LINEENDRECTEXTEND;
    case Qt::Key_PageUp:
        return QsciScintillaBase::SCI_PAGEUPRECTEXTEND;
    case Qt::Key_PageDown:
        return QsciScintillaBase::SCI_PAGEDOWNRECTEXTEND;
    default:
        return 0;
    }
}

} // namespace

ColumnSelection::ColumnSelection(QsciScintilla *control) : QObject(control), m_control(control)
{
    // Keys arrive at the control, mouse presses at its viewport, so both need the filter.
    control->installEventFilter(this);
    control->viewport()->installEventFilter(this);
}

void ColumnSelection::SetOn(bool on)
{
    m_on = on;
    // Only its own bit: the other virtual-space kinds belong to the editor options.
    long space = m_control->SendScintilla(QsciScintillaBase::SCI_GETVIRTUALSPACEOPTIONS);
    // If the user-accessible bit (2) is set, switching on gives 3 and switching off gives 2 again.
    space = on ? space | QsciScintillaBase::SCVS_RECTANGULARSELECTION
               : space & ~long(QsciScintillaBase::SCVS_RECTANGULARSELECTION);
    m_control->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS, space);
}

// The x position where text begins: the blank left margin plus the widths of all margins.
int ColumnSelection::textLeft() const
{
    int left = int(m_control->SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT));
    for (int margin = 0; margin < m_control->margins(); ++margin)
        left += m_control->marginWidth(margin);
    return left;
}

bool ColumnSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_on)
        return false;
    if (watched == m_control && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int command = rectangleCommand(key->key());
        // Keypad cursor keys carry an extra modifier, which is ignored here; Shift together with
        // Ctrl or Alt does not match.
        if (command && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            m_control->SendScintilla(command);
            // Consuming the key keeps the control from also extending an ordinary selection.
            return true;
        }
    } else if (watched == m_control->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The control selects a rectangle while its rectangular modifier (Ctrl here) is held.
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Presses on the margins, or with a modifier already held, keep their usual meaning.
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
            mouse->position().x() >= textLeft())
            mouse->setModifiers(Qt::ControlModifier);
    }
    return false;
}

} // namespace Quilor
