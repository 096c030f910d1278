#pragma once

class QString;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace Quilor {

// A vertical layout without margins or spacing, so the one child fills its parent.
QVBoxLayout *TightLayout(QWidget *widget);
// A page of a page control: a named widget with a tight layout for its one child.
QWidget *NewSheet(const char *objectName);
// Inserts a page before `before` (-1: at the end) under a caption padded with spaces for the
// tab's look; a screen reader gets the caption without the padding and with "&&" as "&".
int AddPaddedTab(QTabWidget &pages, QWidget *page, const QString &caption, int before = -1);

} // namespace Quilor
