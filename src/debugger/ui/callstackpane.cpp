/*
 * Shows the frames of a halted program as rows and turns a click on a row into a request for its
 * frame. The frame's level is stored in the row itself, and both the click handler and
 * ShowSelected() go by that level, not by the row's position.
 */
#include "debugger/ui/callstackpane.h"

#include <QFileInfo>

namespace Quilor {

using namespace Qt::StringLiterals;

CallStackPane::CallStackPane(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(u"CallStackPane"_s);
    setWindowTitle(u"Call Stack"_s);
    setAccessibleName(u"Call Stack"_s);
    setHeaderLabels({u"Function"_s, u"File"_s, u"Line"_s});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        emit frameRequested(item->data(0, Qt::UserRole).toInt());
    });
}

void CallStackPane::SetFrames(const QList<StackFrame> &frames)
{
    clear();
    for (const StackFrame &frame : frames) {
        // A frame without a function name shows its address instead: 500 reads as "0x1f4".
        const QString function =
            frame.Function.isEmpty() ? u"0x%1"_s.arg(frame.Address, 0, 16) : frame.Function;
        auto *item = new QTreeWidgetItem(this);
        item->setText(0, function);
        if (frame.Place.IsKnown()) {
            item->setText(1, QFileInfo(frame.Place.File).fileName());
            item->setToolTip(1, frame.Place.File);
            item->setText(2, QString::number(frame.Place.Line));
        }
        item->setData(0, Qt::UserRole, frame.Level);
    }
    // A new list starts with the innermost frame, level 0, as the current row.
    ShowSelected(0);
    for (int column = 0; column < columnCount(); ++column)
        resizeColumnToContents(column);
}

void CallStackPane::ShowSelected(int level)
{
    // Moving the current row here must not look like a choice made by the user, so the tree's
    // signals are held back until return. A level that no row has leaves the current row alone.
    const QSignalBlocker quiet(this);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (item->data(0, Qt::UserRole).toInt() == level)
            setCurrentItem(item);
    }
}

} // namespace Quilor
