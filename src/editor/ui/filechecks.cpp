#include "editor/ui/filechecks.h"

#include "editor/textfile.h"
#include "shell/ui/asker.h"

#include <QFileInfo>

namespace Quilor {

namespace {

QString readOnlyQuestionHtml(const QString &path)
{
    return QStringLiteral("The file %1 is marked as read-only.\r\nDo you want to mark it as "
                          "read-write?\r\nIf no, the file will not be saved...")
        .arg(path.toHtmlEscaped());
}

QString notMadeWritableHtml(const QString &path)
{
    return QStringLiteral("The file %1 was not marked as read-write\r\n and will not be saved...")
        .arg(path.toHtmlEscaped());
}

} // namespace

bool CheckOnOpen(const QString &path)
{
    if (const QFileInfo info(path); !info.isFile()) {
        asker().ShowBox(QStringLiteral("File: <b>") + path.toHtmlEscaped() +
                            (info.exists() ? QStringLiteral("</b> is not a regular file!")
                                           : QStringLiteral("</b> not found!")),
                        MsgKind::Error, MsgButton::Ok);
        return false;
    }
    if (!IsReadOnlyFile(path))
        return true;
    if (asker().ShowBox(readOnlyQuestionHtml(path), MsgKind::Confirmation,
                        MsgButton::Yes | MsgButton::No) != MsgResult::Yes)
        return true;
    if (!MakeFileWritable(path))
        asker().ShowBox(notMadeWritableHtml(path), MsgKind::Warning, MsgButton::Ok);
    return true;
}

bool CheckWritable(const QString &path)
{
    if (!IsReadOnlyFile(path))
        return true;
    if (asker().ShowBox(readOnlyQuestionHtml(path), MsgKind::Confirmation,
                        MsgButton::Yes | MsgButton::No) != MsgResult::Yes)
        return false;
    if (MakeFileWritable(path))
        return true;
    asker().ShowBox(notMadeWritableHtml(path), MsgKind::Warning, MsgButton::Ok);
    return false;
}

} // namespace Quilor
