#pragma once

#include "builder/outputgrammar.h"

#include <QAbstractTableModel>

namespace Quilor {

// The message grid's rows over a list of build messages: kind, line, file and message, one
// message per row, and one empty row after the last. The list is held as given (shared with
// whoever made it, not copied) and the texts are made when asked for, so a flood of messages
// costs no more than the list itself.
class MessageModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        KindColumn,
        LineColumn,
        FileColumn,
        MessageColumn,
        ColumnCount
    };

    explicit MessageModel(QObject *parent = nullptr);

    const QList<BuildMessage> &Messages() const { return m_messages; }
    void SetMessages(const QList<BuildMessage> &messages);
    // The message goes before the empty last row.
    void Append(const BuildMessage &message);
    void Clear();
    // The message in a row; the empty last row (and any row outside the list) gives an empty one.
    BuildMessage MessageAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<BuildMessage> m_messages;
};

// The text a column shows of a message.
QString MessageCellText(const BuildMessage &message, int column);

} // namespace Quilor
