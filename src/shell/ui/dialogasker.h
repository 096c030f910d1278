#pragma once

#include "shell/ui/asker.h"

class QWidget;

namespace Quilor {

class RecoverUnsavedWindow;
class TMyMsgBox;
class TSaveOnCloseForm;
class TSelectDir;

// The asker of the running program: the message box, the file dialogs, the folder chooser and
// "Save Modified Items", each window created once and reused.
class DialogAsker : public Asker
{
public:
    explicit DialogAsker(QWidget *parent);
    ~DialogAsker() override;

    MsgResult ShowBox(const QString &html, MsgKind kind, MsgButtons buttons, bool showDoNotAsk,
                      bool *doNotAsk) override;
    QStringList OpenFiles(const FileDialogRequest &request) override;
    QString SaveFile(const FileDialogRequest &request) override;
    QString ChooseFolder(const QString &html, const QString &startFolder) override;
    bool SaveModified(QList<SaveModifiedItem> &items) override;
    RecoveryChoice RecoverUnsaved(const QList<RecoverableText> &texts) override;

    TMyMsgBox *MyMsgBox;
    TSelectDir *SelectDir;
    TSaveOnCloseForm *SaveOnCloseForm;
    RecoverUnsavedWindow *RecoverWindow;

private:
    QWidget *m_parent;
};

} // namespace Quilor
