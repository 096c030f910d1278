/*
 * Lists the controls of a window that have an empty accessible name. UnnamedControls takes all
 * descendant widgets, keeps the visible and enabled ones of a type that needs a name, drops those
 * inside another such control, and asks Qt's accessibility layer for the name of the rest.
 * DescribeWidget turns each remaining one into text for a failure message.
 */
#include "support/ui/accessibilityaudit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace Quilor::Test {

namespace {

bool needsName(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) ||
           qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QKeySequenceEdit *>(widget) ||
           qobject_cast<const QAbstractItemView *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

// The walk stops below `window`, so the window's own type never counts. The line edit inside a
// spin box is a part because the spin box is among its ancestors.
bool isPartOfControl(const QWidget *widget, const QWidget *window)
{
    if (qobject_cast<const QHeaderView *>(widget))
        return true;
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (needsName(up))
            return true;
    }
    return false;
}

} // namespace

QString DescribeWidget(const QWidget *widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char(' ') + widget->objectName();
    return text;
}

QString AccessibleName(QWidget *widget)
{
    // Qt owns the interface, so it is not deleted here; a widget without one counts as unnamed.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

QStringList UnnamedControls(QWidget &window)
{
    QStringList unnamed;
    const auto widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // isVisibleTo() ignores whether the window itself is shown, so a window can be audited
        // before show().
        if (widget->isVisibleTo(&window) && widget->isEnabled() && needsName(widget) &&
            !isPartOfControl(widget, &window) && AccessibleName(widget).isEmpty())
            unnamed << DescribeWidget(widget);
    }
    return unnamed;
}

} // namespace Quilor::Test
