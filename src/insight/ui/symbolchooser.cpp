/*
 * Lists the places a name was found in and emits the one picked. Rows are added in the order of
 * the targets and never sorted, so a row's number is also its index in m_targets. Enter, a double
 * click and OK all end in Choose, which closes the dialog before it emits.
 */
#include "insight/ui/symbolchooser.h"

#include "shell/ui/scaling.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quilor {

namespace {

// With the folder /p, /p/src/a.c is shown as src/a.c. A file outside would begin with ../ and
// keeps its full path.
QString shownPath(const QString &file, const QString &folder)
{
    if (folder.isEmpty())
        return file;
    const QString relative = QDir(folder).relativeFilePath(file);
    return relative.startsWith(QStringLiteral("../")) ? file : relative;
}

} // namespace

SymbolChooser::SymbolChooser(const QString &caption, const QList<SymbolTarget> &targets,
                             const QString &folder, QWidget *parent)
    : QDialog(parent), m_targets(targets), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("SymbolChooser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    resize(Scaled(640, this), Scaled(260, this));

    m_list->setObjectName(QStringLiteral("Places"));
    m_list->setAccessibleName(QStringLiteral("Places"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("File"), QStringLiteral("Line"),
                             QStringLiteral("Declaration")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    for (const SymbolTarget &t : targets) {
        auto *row = new QTreeWidgetItem(
            m_list, {t.name, shownPath(t.file, folder), QString::number(t.line), t.declText});
        row->setToolTip(1, t.file);
    }
    // The fourth column is left out, as it stretches over the remaining width.
    for (int column = 0; column < 3; ++column)
        m_list->resizeColumnToContents(column);
    // Makes OK work at once on the first target.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    connect(m_list, &QTreeWidget::itemActivated, this, &SymbolChooser::Choose);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SymbolChooser::Choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &SymbolChooser::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void SymbolChooser::Choose()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // No current item gives -1, and the dialog stays open.
    if (row < 0 || row >= m_targets.size())
        return;
    // A copy, so that the signal's argument does not rest on the dialog's own list.
    const SymbolTarget target = m_targets[row];
    accept();
    emit chosen(target);
}

} // namespace Quilor
