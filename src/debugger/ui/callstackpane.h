#pragma once

#include "debugger/debugstate.h"

#include <QTreeWidget>

namespace Quilor {

// The "Call Stack" pane: one row per frame (function, file, line), the innermost first. A click
// on a row asks for that frame.
class CallStackPane : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CallStackPane(QWidget *parent = nullptr);

    void SetFrames(const QList<StackFrame> &frames);
    // The row of the frame shown, without asking for it again.
    void ShowSelected(int level);

signals:
    void frameRequested(int level);
};

} // namespace Quilor
