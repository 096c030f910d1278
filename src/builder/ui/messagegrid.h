#pragma once

#include "builder/outputgrammar.h"

#include <QIcon>
#include <QObject>

class QPoint;
class QTableView;

namespace Quilor {

class MessageModel;

// The message grid on the bottom panel's "Compile" page, a table view over a message model: one
// message per row under a drawn header, always one empty row after the last message. Rows are
// counted as the build report counts them: row 0 is the header, messages start at row 1.
// A left click on an error, a warning or a found line ("F") asks for a jump to its file and line.
class MessageGrid : public QObject
{
    Q_OBJECT

public:
    // Sets the table up as the grid (model, columns, header, drawing, row height, pointer rules).
    explicit MessageGrid(QTableView *table);

    QTableView *Table() const { return m_table; }
    const MessageModel &Model() const { return *m_model; }

    // Header and one empty row.
    void ClearMessages();
    // The message goes into the empty last row; a new empty row follows it.
    void AddMessage(const BuildMessage &message);
    // ClearMessages, every message, FitColumns; the grid repaints once. The list is shared, not
    // copied.
    void SetMessages(const QList<BuildMessage> &messages);
    // Columns from 1 on: as wide as their header text + 8 px, widened to fit every cell's text.
    void FitColumns();

    // Rows with the header and the empty last row (an empty grid has 2).
    int RowCount() const;
    // Row 1 is the first message; the empty last row gives an empty message.
    BuildMessage Message(int row) const;
    // The grid row under a point of the table's viewport: 1 and on for data, -1 for none.
    int RowAt(const QPoint &viewportPos) const;

    // The pictures of error and warning rows (pictures 40 and 72 of the main image list).
    void SetKindIcons(const QIcon &error, const QIcon &warning);
    // The picture of a kind; none for MessageKind::None.
    QIcon KindIcon(MessageKind kind) const;

signals:
    // A left click on an error, warning or found line that names a line: show its file (as the
    // tool or the search wrote it) and mark the line.
    void jumpRequested(const Quilor::BuildMessage &message);
    // Any mouse button went down on the grid or its header, before any jump: a finished
    // progress window closes.
    void gridPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyPointerRule(const QPoint &viewportPos);
    void leftPress(int row);
    void wheelSteps(int steps);

    QTableView *m_table;
    MessageModel *m_model;
    QWidget *m_viewport;
    QIcon m_errorIcon;
    QIcon m_warningIcon;
    QIcon m_foundIcon;
    int m_wheelRemainder = 0;
};

} // namespace Quilor
