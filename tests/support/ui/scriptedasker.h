#pragma once

#include "shell/ui/asker.h"

#include <QVariant>

namespace Quilor::Test {

// Answers questions from a script and records them. Each question takes the next answer:
// an int for ShowBox, a QStringList for OpenFiles, a QString for SaveFile and ChooseFolder,
// a QVariantList of bool ticks (or false to cancel) for SaveModified. A question without an answer
// left fails the test run loudly.
class ScriptedAsker : public Asker
{
public:
    struct Question
    {
        QString kind; // "box", "open", "save", "folder", "saveModified"
        QString text; // the message, or the dialog title
        int buttons = 0;
        MsgKind msgKind = MsgKind::Information;
    };

    ScriptedAsker();
    ~ScriptedAsker() override;

    QList<QVariant> answers;
    QList<Question> questions;
    bool doNotAskTicked = false;

    int ShowBox(const QString &html, MsgKind kind, int buttons, bool showDoNotAsk,
                bool *doNotAsk) override;
    QStringList OpenFiles(const FileDialogRequest &request) override;
    QString SaveFile(const FileDialogRequest &request) override;
    QString ChooseFolder(const QString &html, const QString &startFolder) override;
    bool SaveModified(QList<SaveModifiedItem> &items) override;

private:
    QVariant next(const Question &question);
    Asker *m_previous;
};

} // namespace Quilor::Test
