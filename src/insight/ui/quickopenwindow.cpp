/*
 * Matches the typed text against an index it owns and reports the pick by signal. Each change of
 * the text runs refill, which stores the matching index positions in m_shown and writes one row
 * for each, in the same order; Open relies on that order to turn the current row back into an
 * entry. The keyboard focus stays in the input line, and the event filter passes the moving keys
 * on to the list.
 */
#include "insight/ui/quickopenwindow.h"

#include "shell/ui/scaling.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace Quilor {

namespace {

QString rowText(const QuickOpenEntry &entry)
{
    if (entry.kind == QuickOpenEntry::Kind::File)
        return entry.name;
    // A symbol row reads like "main    int main()    app.cpp:12"; dirName gives the last part of
    // the path, here the file name.
    return entry.name + QStringLiteral("    ") + entry.detail + QStringLiteral("    ") +
           QDir(entry.file).dirName() + u':' + QString::number(entry.line);
}

} // namespace

QuickOpenWindow::QuickOpenWindow(QuickOpenIndex index, QWidget *parent)
    : QDialog(parent), m_index(std::move(index)), m_input(new QLineEdit(this)),
      m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("QuickOpen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quick Open"));
    resize(Scaled(560, this), Scaled(360, this));

    m_input->setObjectName(QStringLiteral("Pattern"));
    m_input->setAccessibleName(QStringLiteral("File or symbol"));
    m_input->setPlaceholderText(QStringLiteral("File or symbol, :N for a line"));
    m_input->installEventFilter(this);
    m_list->setObjectName(QStringLiteral("Matches"));
    m_list->setAccessibleName(QStringLiteral("Matches"));
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::NoFocus);
    connect(m_input, &QLineEdit::textChanged, this, &QuickOpenWindow::refill);
    connect(m_input, &QLineEdit::returnPressed, this, &QuickOpenWindow::Open);
    connect(m_list, &QListWidget::itemActivated, this, &QuickOpenWindow::Open);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_input);
    layout->addWidget(m_list);
    // Fills the list for the still empty input, as textChanged has not fired yet.
    refill();
}

void QuickOpenWindow::refill()
{
    const QuickOpenQuery query = ParseQuickOpenText(m_input->text());
    m_shown = m_index.Match(query.pattern, MaxRows);
    // The rows are reused: making items anew for each key costs more than the match.
    const int rows = int(m_shown.size());
    // takeItem hands over ownership, so the item must be deleted here.
    while (m_list->count() > rows)
        delete m_list->takeItem(m_list->count() - 1);
    for (int row = 0; row < rows; ++row) {
        const QuickOpenEntry &entry = m_index.at(m_shown[row]);
        if (row >= m_list->count())
            m_list->addItem(QString());
        QListWidgetItem *item = m_list->item(row);
        item->setText(rowText(entry));
        item->setToolTip(entry.file);
    }
    // The best match becomes current, so Enter works without an arrow key; -1 means no row.
    m_list->setCurrentRow(rows > 0 ? 0 : -1);
}

void QuickOpenWindow::Open()
{
    const QuickOpenQuery query = ParseQuickOpenText(m_input->text());
    const int row = m_list->currentRow();
    // Comes before the row check, so a bare :N works whatever the list shows.
    if (query.pattern.isEmpty() && query.line) {
        const int line = *query.line;
        accept();
        emit lineChosen(line);
        return;
    }
    // With no match the window stays open for more typing.
    if (row < 0 || row >= m_shown.size())
        return;
    // Copied, so the signal does not depend on the index after accept has closed the window.
    const QuickOpenEntry entry = m_index.at(m_shown[row]);
    accept();
    emit entryChosen(entry, query.line);
}

bool QuickOpenWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The list follows the arrow keys while the typing stays in the line.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // Returning true afterwards keeps the input line from handling the key as well.
            QApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Quilor
