#pragma once

class QVBoxLayout;
class QWidget;

namespace Quilor {

// A vertical layout without margins or spacing, so the one child fills its parent.
QVBoxLayout *TightLayout(QWidget *widget);
// A page of a page control: a named widget with a tight layout for its one child.
QWidget *NewSheet(const char *objectName);

} // namespace Quilor
