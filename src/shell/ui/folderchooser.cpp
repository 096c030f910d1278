/*
 * Lets the user pick a folder from a tree of the whole file system, below a message given as HTML.
 * The tree's current index is the only record of the choice: clicks and SelectFolder set it,
 * SelectedFolder turns it into a path, and OK is enabled from it. Execute fills in the message,
 * preselects the start folder and runs the dialog modally. The tree keeps its state between calls,
 * so an earlier selection remains when the next start folder is empty or unknown.
 */
#include "shell/ui/folderchooser.h"

#include "shell/htmltext.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <QAbstractFileIconProvider>

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Quilor {

namespace {

// Every entry is a folder; the icon theme that would draw them may be missing.
class FolderIcons : public QAbstractFileIconProvider
{
public:
    // A provider can be asked by icon type or by file, so both overloads give the same picture.
    QIcon icon(IconType) const override { return PictureIcon(26); }
    QIcon icon(const QFileInfo &) const override { return PictureIcon(26); }
};

} // namespace

TSelectDir::TSelectDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectDir"));
    setWindowTitle(QStringLiteral("Select WinAVR folder"));
    setModal(true);

    HTMLStaticText1 = new QLabel(this);
    HTMLStaticText1->setObjectName(QStringLiteral("HTMLStaticText1"));
    HTMLStaticText1->setTextFormat(Qt::RichText);

    m_model = new QFileSystemModel(this);
    // The model keeps only a pointer and does not own the provider, so the object is static and
    // outlives every chooser that shares it.
    static FolderIcons folderIcons;
    m_model->setIconProvider(&folderIcons);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    // The model loads nothing until it is given a root path.
    m_model->setRootPath(QDir::rootPath());

    ShellView = new QTreeView(this);
    ShellView->setObjectName(QStringLiteral("ShellView"));
    ShellView->setAccessibleName(QStringLiteral("Folders"));
    ShellView->setModel(m_model);
    ShellView->setRootIndex(m_model->index(QDir::rootPath()));
    // Column 0 holds the name; size, type and date are of no use for choosing a folder.
    for (int column = 1; column < m_model->columnCount(); ++column)
        ShellView->hideColumn(column);
    ShellView->header()->hide();
    ShellView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellView->setMinimumSize(Scaled(320, this), Scaled(300, this));

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    // OK starts disabled because nothing is selected yet; the currentChanged handler below enables
    // it.
    OkButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Folders load in the background; keep the selection in view as they arrive.
    connect(m_model, &QFileSystemModel::directoryLoaded, this,
            [this] { ShellView->scrollTo(ShellView->currentIndex()); });
    // This must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(ShellView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { OkButton->setEnabled(!SelectedFolder().isEmpty()); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HTMLStaticText1);
    layout->addWidget(ShellView, 1);
    layout->addLayout(buttons);
}

QString TSelectDir::SelectedFolder() const
{
    const QModelIndex current = ShellView->currentIndex();
    if (!current.isValid())
        return {};
    return QDir::cleanPath(m_model->filePath(current));
}

void TSelectDir::SelectFolder(const QString &folder)
{
    // A path the model cannot find gives an invalid index, and the current selection then stays as
    // it was.
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid())
        return;
    ShellView->setCurrentIndex(index);
    ShellView->scrollTo(index);
}

QString TSelectDir::Execute(const QString &html, const QString &startFolder)
{
    HTMLStaticText1->setText(HtmlToRichText(html));
    ShellView->expand(ShellView->rootIndex());
    if (!startFolder.isEmpty())
        SelectFolder(startFolder);
    // The message differs from call to call, so the window is fitted to it again.
    adjustSize();
    if (exec() != QDialog::Accepted)
        return {};
    return SelectedFolder();
}

} // namespace Quilor
