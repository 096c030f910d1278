#include "shell/ui/dialogasker.h"

#include "shell/ui/folderchooser.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/recoverunsavedwindow.h"
#include "shell/ui/savemodifiedwindow.h"
#include "shell/ui/scaling.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

namespace Quilor {

namespace {

// Qt's own file dialog opens too narrow for its date column, which it then cuts short: it opens
// wide enough for every column, the name column taking the width that is left.
void showColumns(QFileDialog &dialog)
{
    const QSize wanted(Scaled(800, &dialog), Scaled(500, &dialog));
    const QScreen *screen = dialog.screen();
    dialog.resize(screen ? wanted.boundedTo(screen->availableSize()) : wanted);
    auto *details = dialog.findChild<QTreeView *>();
    if (!details)
        return; // the platform's own dialog
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);

    // With large text even that width may not hold the names: the places list beside the view
    // gives up what they lack, down to a narrow strip.
    auto *model = dialog.findChild<QFileSystemModel *>();
    auto *splitter = dialog.findChild<QSplitter *>();
    if (!model || !splitter || splitter->count() != 2)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, details, [details, splitter] {
        int needed = 0;
        for (int column = 0; column < details->header()->count(); ++column)
            needed += static_cast<QAbstractItemView *>(details)->sizeHintForColumn(column);
        const int lacking = needed - details->viewport()->width();
        QList<int> sizes = splitter->sizes();
        const int given = qMin(lacking, sizes[0] - Scaled(100, details));
        if (given <= 0)
            return;
        sizes[0] -= given;
        sizes[1] += given;
        splitter->setSizes(sizes);
    });
}

// An open dialog that also takes the typed name of a file that is not there yet. Qt's mode for
// that picks one file only; names picked in the list exist and are taken whole.
class OpenOrNewDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    void accept() override
    {
        if (selectedFiles().size() > 1)
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

} // namespace

DialogAsker::DialogAsker(QWidget *parent)
    : MyMsgBox(new TMyMsgBox(parent)), SelectDir(new TSelectDir(parent)),
      SaveOnCloseForm(new TSaveOnCloseForm(parent)),
      RecoverWindow(new RecoverUnsavedWindow(parent)), m_parent(parent)
{}

// Deletes none of the three windows; they were given the parent widget at construction.
DialogAsker::~DialogAsker() = default;

MsgResult DialogAsker::ShowBox(const QString &html, MsgKind kind, MsgButtons buttons,
                               bool showDoNotAsk, bool *doNotAsk)
{
    const MsgResult result = MyMsgBox->ShowBox(html, kind, buttons, 0, showDoNotAsk);
    if (showDoNotAsk && doNotAsk)
        *doNotAsk = MyMsgBox->DoNotAskTicked();
    return result;
}

QStringList DialogAsker::OpenFiles(const FileDialogRequest &request)
{
    OpenOrNewDialog dialog(m_parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (request.mayNotExist) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::AnyFile);
        for (auto *view : dialog.findChildren<QAbstractItemView *>()) {
            if (request.multiple &&
                (view->objectName() == u"listView" || view->objectName() == u"treeView"))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    } else {
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
    }
    showColumns(dialog);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString DialogAsker::SaveFile(const FileDialogRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    showColumns(dialog);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString DialogAsker::ChooseFolder(const QString &html, const QString &startFolder)
{
    return SelectDir->Execute(html, startFolder);
}

bool DialogAsker::SaveModified(QList<SaveModifiedItem> &items)
{
    // Yes keeps the ticks as Execute left them in `items`. No clears the ticks but still returns
    // true, so the caller goes on closing; other results return false and stop it.
    switch (SaveOnCloseForm->Execute(items)) {
    case MsgResult::Yes:
        return true;
    case MsgResult::No:
        // Closing without saving is the same as saving nothing.
        for (SaveModifiedItem &item : items)
            item.checked = false;
        return true;
    default:
        return false;
    }
}

RecoveryChoice DialogAsker::RecoverUnsaved(const QList<RecoverableText> &texts)
{
    return RecoverWindow->Execute(texts);
}

} // namespace Quilor
