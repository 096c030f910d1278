/*
 * Filters the events of the whole application to notice caps-lock changes, and emits the panel
 * text only when it differs from the last one.
 */
#include "editor/ui/capslock.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace Quilor {

CapsLockWatcher::CapsLockWatcher(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    update();
}

bool CapsLockWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_CapsLock)
            update();
        break;
    case QEvent::ApplicationActivate:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CapsLockWatcher::update()
{
    // An unreadable state counts as off and gives an empty text.
    const QString text = CapsLockState().value_or(false) ? QStringLiteral("CAP") : QString();
    // One key press can pass the filter several times, once per receiving object, so repeats stop
    // here.
    if (text == m_text)
        return;
    m_text = text;
    emit panelTextChanged(m_text);
}

} // namespace Quilor
