#pragma once

#include "shell/msgkind.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

namespace Quilor {

// The buttons a message box shows, and the one that closed it (the close box counts as Cancel).
enum class MsgButton
{
    Yes = 1,
    No = 2,
    Ok = 4,
    Cancel = 8
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)
enum class MsgResult
{
    Ok = 1,
    Cancel,
    Yes,
    No
};

struct FileDialogRequest
{
    QString title;
    QString filter;        // "C files (*.c);;All files (*)"
    QString folder;        // where the dialog starts
    QString fileName;      // proposed name (save dialogs)
    QString defaultSuffix; // added to a typed name without extension ("qlr")
    bool multiple = false;
    bool mayNotExist = false; // open dialogs: a typed name of a file not there yet is taken
};

// One line of the "Save Modified Items" list.
struct SaveModifiedItem
{
    QString html;
    bool checked = true;
};

// One line of "Recover Unsaved Changes": a file (or "unnamed N") and the time of its last change.
struct RecoverableText
{
    QString name;
    QDateTime changed;
};
enum class RecoveryChoice
{
    Recover = 1,
    Discard,
    Later
};

// Every question the program puts to the user goes through here, so that tests can answer them.
class Asker
{
public:
    virtual ~Asker() = default;

    // The HTML message box. With `showDoNotAsk` the "do not ask again" box is shown, and its
    // ticked state is returned in `doNotAsk`.
    virtual MsgResult ShowBox(const QString &html, MsgKind kind, MsgButtons buttons,
                              bool showDoNotAsk = false, bool *doNotAsk = nullptr) = 0;
    // Paths chosen, empty when cancelled.
    virtual QStringList OpenFiles(const FileDialogRequest &request) = 0;
    virtual QString SaveFile(const FileDialogRequest &request) = 0;
    // The folder chooser with an HTML message; empty when cancelled.
    virtual QString ChooseFolder(const QString &html, const QString &startFolder) = 0;
    // The "Save Modified Items" list; false when cancelled, else `items` hold the ticks.
    virtual bool SaveModified(QList<SaveModifiedItem> &items) = 0;
    // "Recover Unsaved Changes" with the texts a Quilor left behind; closing it is Later.
    virtual RecoveryChoice RecoverUnsaved(const QList<RecoverableText> &texts) = 0;
};

// The asker in force. The main window installs the dialog asker; tests install a scripted one.
Asker &asker();
void setAsker(Asker *asker);

} // namespace Quilor
