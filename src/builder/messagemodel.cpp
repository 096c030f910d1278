/*
 * Presents a list of build messages to a Qt table view, with one blank row kept after the last
 * message. The row count is therefore always one more than the list, and the code that reads a row
 * has to tell the blank one apart before indexing. Changes to the list go through the begin/end
 * calls, so attached views stay in step.
 */
#include "builder/messagemodel.h"

namespace Quilor {

MessageModel::MessageModel(QObject *parent) : QAbstractTableModel(parent)
{}

void MessageModel::SetMessages(const QList<BuildMessage> &messages)
{
    beginResetModel();
    m_messages = messages;
    endResetModel();
}

// The new row takes the index the blank row had and pushes it down: with 3 messages the insert is
// at row 3, and the blank row becomes row 4.
void MessageModel::Append(const BuildMessage &message)
{
    const int row = int(m_messages.size());
    beginInsertRows({}, row, row);
    m_messages.append(message);
    endInsertRows();
}

void MessageModel::Clear()
{
    SetMessages({});
}

BuildMessage MessageModel::MessageAt(int row) const
{
    return row >= 0 && row < m_messages.size() ? m_messages[row] : BuildMessage{};
}

// A valid parent is a cell, and cells in a table have no children, hence 0.
int MessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size()) + 1;
}

int MessageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MessageModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // checkIndex lets the blank row through because rowCount includes it; without this test the
    // lookup below would read one past the end of the list.
    if (index.row() == m_messages.size())
        return QString();
    return MessageCellText(m_messages[index.row()], index.column());
}

QVariant MessageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case KindColumn:
        return QStringLiteral(" ");
    case LineColumn:
        return QStringLiteral("Line");
    case FileColumn:
        return QStringLiteral("File");
    case MessageColumn:
        return QStringLiteral("Message  ");
    default:
        return {};
    }
}

Qt::ItemFlags MessageModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString MessageCellText(const BuildMessage &message, int column)
{
    switch (column) {
    case MessageModel::KindColumn:
        return message.KindText();
    case MessageModel::LineColumn:
        return message.LineText();
    case MessageModel::FileColumn:
        return message.File;
    case MessageModel::MessageColumn:
        return message.Message;
    default:
        return {};
    }
}

} // namespace Quilor
