#pragma once

#include "shell/ui/asker.h"

#include <QVariant>

namespace Quilor::Test {

// One scripted answer: a MsgResult, a list of paths, a path, a QVariantList of ticks or a bool.
struct Answer
{
    Answer(MsgResult result) : value(QVariant::fromValue(result)) {}
    Answer(RecoveryChoice choice) : value(QVariant::fromValue(choice)) {}
    Answer(const QString &text) : value(text) {}
    Answer(const char *text) : value(QString::fromUtf8(text)) {}
    Answer(const QStringList &paths) : value(paths) {}
    Answer(const QVariantList &ticks) : value(ticks) {}
    Answer(bool ok) : value(ok) {}
    Answer(const QVariant &any) : value(any) {}

    QVariant value;
};

// Answers questions from a script and records them. Each question takes the next answer:
// a MsgResult for ShowBox, a RecoveryChoice for RecoverUnsaved, a QStringList for OpenFiles, a
// QString for SaveFile and ChooseFolder, a QVariantList of bool ticks (or false to cancel) for
// SaveModified. A question without an answer left fails the test run loudly.
class ScriptedAsker : public Asker
{
public:
    struct Question
    {
        QString kind; // "box", "open", "save", "folder", "saveModified", "recover"
        QString text; // the message, or the dialog title
        MsgButtons buttons;
        MsgKind msgKind = MsgKind::Information;
        QString folder; // where a file dialog starts
    };

    ScriptedAsker();
    ~ScriptedAsker() override;

    QList<Answer> answers;
    QList<Question> questions;
    bool doNotAskTicked = false;

    MsgResult ShowBox(const QString &html, MsgKind kind, MsgButtons buttons, bool showDoNotAsk,
                      bool *doNotAsk) override;
    QStringList OpenFiles(const FileDialogRequest &request) override;
    QString SaveFile(const FileDialogRequest &request) override;
    QString ChooseFolder(const QString &html, const QString &startFolder) override;
    bool SaveModified(QList<SaveModifiedItem> &items) override;
    // The question's text holds the names, one per line.
    RecoveryChoice RecoverUnsaved(const QList<RecoverableText> &texts) override;

private:
    QVariant next(const Question &question);
    Asker *m_previous;
};

} // namespace Quilor::Test

Q_DECLARE_METATYPE(Quilor::MsgResult)
Q_DECLARE_METATYPE(Quilor::RecoveryChoice)
