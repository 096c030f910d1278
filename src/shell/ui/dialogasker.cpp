/*
 * Answers the program's questions with real windows. The message box, folder chooser and save list
 * are made once in the constructor and serve again for later calls, while a QFileDialog is built
 * for each file request. The results are translated into the plain values that Asker promises,
 * with an empty result or false for a cancelled dialog.
 */
#include "shell/ui/dialogasker.h"

#include "shell/ui/mymsgbox.h"
#include "shell/ui/saveonclose.h"
#include "shell/ui/selectdir.h"

#include <QFileDialog>

namespace Quilor {

DialogAsker::DialogAsker(QWidget *parent)
    : MyMsgBox(new TMyMsgBox(parent)), SelectDir(new TSelectDir(parent)),
      SaveOnCloseForm(new TSaveOnCloseForm(parent)), m_parent(parent)
{}

// Deletes none of the three windows; they were given the parent widget at construction.
DialogAsker::~DialogAsker() = default;

MsgResult DialogAsker::ShowBox(const QString &html, MsgKind kind, MsgButtons buttons,
                               bool showDoNotAsk,
                         bool *doNotAsk)
{
    const MsgResult result = MyMsgBox->ShowBox(html, kind, buttons, 0, showDoNotAsk);
    // Written only when the box was shown, so otherwise the caller's variable keeps its value.
    if (showDoNotAsk && doNotAsk)
        *doNotAsk = MyMsgBox->DoNotAskTicked();
    return result;
}

QStringList DialogAsker::OpenFiles(const FileDialogRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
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
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Both a cancelled dialog and an empty selection give the empty string, so constFirst is
    // reached only with a path present.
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

} // namespace Quilor
