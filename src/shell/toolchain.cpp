/*
 * Finds the folder of the AVR tools and prepares the process to use it. LocateToolChain drives the
 * work: it tries the compiler on PATH or, without one, the stored folder, then asks the user, and
 * afterwards extends PATH and lists the include folders. The helpers take the search path as a
 * parameter, so one reading of PATH serves the whole search.
 */
#include "shell/toolchain.h"

#include "shell/htmltext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quilor {

namespace {

// A folder of "/" gives "/bin" and not "//bin". An empty folder gives "/bin" too, so callers rule
// it out first.
QString joined(const QString &folder, QStringView sub)
{
    if (folder.endsWith(u'/'))
        return folder + sub;
    return folder + u'/' + sub;
}

QStringList pathEntries(const QString &searchPath)
{
    return searchPath.split(u':', Qt::SkipEmptyParts);
}

// Folders usually carry the execute bit, so isFile is needed as well.
bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString AskForToolChainHtml()
{
    return QStringLiteral("<p></p><p><FONT color=\"clRed\"><b> WARNING!</b></FONT></p><p> Unable "
                          "to find the location of the <b>WinAVR</b> folder.</p><p> Please, "
                          "select it manually.</p>");
}

QString ToolsMissingHtml(const QString &folder)
{
    return QStringLiteral("<p>Unable to find WinAVR tools</p><p>in the folder <b>") +
           HtmlEscaped(folder) + QStringLiteral("</b></p><p>Quilor may not work.</p>");
}

QString ToolChainOnPath(const QString &searchPath)
{
    const QString gcc =
        QStandardPaths::findExecutable(QStringLiteral("avr-gcc"), pathEntries(searchPath));
    if (gcc.isEmpty())
        return {};
    // The folder of the program, not of what a link points to: with a merged /usr, /bin/avr-gcc
    // belongs to /usr, while a link from bin/ into a compiler cache still names this prefix.
    QString bin = QFileInfo(QFileInfo(gcc).absolutePath()).canonicalFilePath();
    // The canonical path is empty when it cannot be resolved.
    if (bin.isEmpty())
        bin = QFileInfo(gcc).absolutePath();
    const QString prefix = QFileInfo(bin).absolutePath();
    return QDir::cleanPath(prefix);
}

// The compiler must be in the folder itself, while make may also come from the search path.
bool IsToolChainFolder(const QString &folder, const QString &searchPath)
{
    if (folder.isEmpty() || !isProgram(joined(folder, u"bin/avr-gcc")))
        return false;
    if (isProgram(joined(folder, u"bin/make")) || isProgram(joined(folder, u"utils/bin/make")))
        return true;
    return !QStandardPaths::findExecutable(QStringLiteral("make"), pathEntries(searchPath))
                .isEmpty();
}

// For /opt/avr and /usr/bin this gives /opt/avr/bin:/opt/avr/utils/bin:/usr/bin, so the folder's
// tools win over others of the same name.
QString ExtendedSearchPath(const QString &folder, const QString &searchPath)
{
    QString extended = joined(folder, u"bin") + u':' + joined(folder, u"utils/bin");
    // A trailing colon would mean the current folder to a POSIX search.
    if (!searchPath.isEmpty())
        extended += u':' + searchPath;
    return extended;
}

// Uses the first of the two layouts that exists: that folder, then its direct subfolders by name,
// each with a closing slash.
QStringList IncludeFoldersOf(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    for (const QStringView sub : {u"avr/include", u"lib/avr/include"}) {
        const QString include = joined(folder, sub);
        if (!QFileInfo(include).isDir())
            continue;
        QStringList folders{include + u'/'};
        const QStringList entries =
            QDir(include).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString &entry : entries)
            folders << include + u'/' + entry + u'/';
        return folders;
    }
    return {};
}

// True means that this call did the search, not that it found the tools.
bool LocateToolChain(ToolChain &state, const ToolChainQuestions &questions)
{
    if (state.Located)
        return false;
    // Set before any question, so a call made while one is open returns at once, and a cancelled
    // one is not asked again.
    state.Located = true;

    const QString searchPath = qEnvironmentVariable("PATH");
    const QString onPath = ToolChainOnPath(searchPath);
    const QString candidate = onPath.isEmpty() ? state.Folder : onPath;
    if (IsToolChainFolder(candidate, searchPath)) {
        state.Folder = QDir::cleanPath(candidate);
    } else if (questions.askForFolder) {
        if (const std::optional<QString> chosen = questions.askForFolder(AskForToolChainHtml())) {
            // The user's choice stands even when it fails the check, which only brings a warning.
            state.Folder = QDir::cleanPath(*chosen);
            if (!IsToolChainFolder(state.Folder, searchPath) && questions.warn)
                questions.warn(ToolsMissingHtml(state.Folder));
        }
    }

    // Without any folder there is nothing to put in front; "/bin" would only shadow the user's
    // own search order.
    if (!state.Folder.isEmpty())
        qputenv("PATH", ExtendedSearchPath(state.Folder, searchPath).toLocal8Bit());
    state.IncludeFolders = IncludeFoldersOf(state.Folder);
    return true;
}

} // namespace Quilor
