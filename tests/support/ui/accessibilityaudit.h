#pragma once

#include <QStringList>

class QWidget;

namespace Quilor::Test {

// What a screen reader announces a widget as.
QString AccessibleName(QWidget *widget);
// A widget as a failure message names it: its class and object name.
QString DescribeWidget(const QWidget *widget);
// The buttons, fields, boxes and views shown in `window` that a screen reader would announce
// without a name (neither their own nor a label's whose buddy they are), by class and object name.
// A part of another control (a spin box's field, a header) is read as that control.
QStringList UnnamedControls(QWidget &window);

} // namespace Quilor::Test
