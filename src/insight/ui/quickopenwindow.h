#pragma once

#include "insight/quickopenindex.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QListWidget;

namespace Quilor {

// Quick Open: one line over a list of the project's files and symbols that fit what is typed,
// best first. Enter (or a double click) opens the current row; a `:N` suffix asks for line N.
// It does not block: the choice comes as a signal.
class QuickOpenWindow : public QDialog
{
    Q_OBJECT

public:
    // Rows shown at most: the list is for choosing, not for reading through.
    static constexpr qsizetype MaxRows = 50;

    QuickOpenWindow(QuickOpenIndex index, QWidget *parent);

    QLineEdit *Input() const { return m_input; }
    QListWidget *List() const { return m_list; }
    // Takes the current row, as Enter does.
    void Open();

signals:
    // An entry, with the line a `:N` suffix asked for.
    void entryChosen(const Quilor::QuickOpenEntry &entry, std::optional<int> line);
    // Only `:N` was typed: line N of the file in front.
    void lineChosen(int line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();

    QuickOpenIndex m_index;
    QList<qsizetype> m_shown;
    QLineEdit *m_input;
    QListWidget *m_list;
};

} // namespace Quilor
