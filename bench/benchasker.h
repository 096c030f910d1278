#pragma once

#include "shell/ui/asker.h"

#include <cstdio>

// Answers every message box with OK and every dialog with nothing, so a window driven by a
// benchmark never blocks on a question. A message the benchmark does not expect is named on stderr.
class SilentAsker final : public Quilor::Asker
{
public:
    explicit SilentAsker(bool messagesExpected = false) : m_messagesExpected(messagesExpected) {}

    Quilor::MsgResult ShowBox(const QString &html, Quilor::MsgKind, Quilor::MsgButtons, bool,
                              bool *) override
    {
        if (!m_messagesExpected)
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(html));
        return Quilor::MsgResult::Ok;
    }
    QStringList OpenFiles(const Quilor::FileDialogRequest &) override { return {}; }
    QString SaveFile(const Quilor::FileDialogRequest &) override { return {}; }
    QString ChooseFolder(const QString &, const QString &) override { return {}; }
    bool SaveModified(QList<Quilor::SaveModifiedItem> &) override { return false; }
    Quilor::RecoveryChoice RecoverUnsaved(const QList<Quilor::RecoverableText> &) override
    {
        return Quilor::RecoveryChoice::Later;
    }

private:
    bool m_messagesExpected;
};
