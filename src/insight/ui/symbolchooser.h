#pragma once

#include "insight/symbollookup.h"

#include <QDialog>
#include <QList>

class QTreeWidget;

namespace Quilor {

// The places a name may lead to when there is more than one: name, file, line and declaration
// text, one row each. Enter or a double click takes the current row; Escape closes. It does not
// block: the choice comes as a signal.
class SymbolChooser : public QDialog
{
    Q_OBJECT

public:
    // Files are shown relative to `folder` when they lie below it.
    SymbolChooser(const QString &caption, const QList<SymbolTarget> &targets, const QString &folder,
                  QWidget *parent);

    QTreeWidget *List() const { return m_list; }
    // Takes the current row, as Enter does.
    void Choose();

signals:
    void chosen(const Quilor::SymbolTarget &target);

private:
    QList<SymbolTarget> m_targets;
    QTreeWidget *m_list;
};

} // namespace Quilor
