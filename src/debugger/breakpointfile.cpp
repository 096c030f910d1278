/*
 * Loads and saves a project's breakpoints and watches as a JSON object with a format version, an
 * array of file and line pairs, and an array of watch strings. Loading and saving put a path
 * through the same check, insideProject, so a stored path is relative and stays under the project
 * folder. Loading fills the caller's list through its Add and AddWatch; saving first reads the
 * file already there to decide whether it must be kept aside.
 */
#include "debugger/breakpointfile.h"

#include "debugger/breakpointlist.h"
#include "shell/atomicfile.h"
#include "shell/filenames.h"
#include "shell/regularfile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace Quilor {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr int kMaxLine = 10'000'000;
const QString kFormatKey = u"quilor-breakpoints"_s;
constexpr int kFormatVersion = 1;

// A path from the file made absolute, or empty when it leaves the project folder.
QString insideProject(const QString &projectFolder, const QString &relative)
{
    // The leading backslash needs a test of its own, because QFileInfo on Unix does not count such
    // a path as absolute.
    if (relative.isEmpty() || QFileInfo(relative).isAbsolute() || relative.startsWith(u'\\'))
        return {};
    for (QChar c : relative)
        if (c.category() == QChar::Other_Control)
            return {};
    const QString absolute = ExpandPath(projectFolder, relative);
    // Making the result relative again brings out .. parts in the middle: sub/../../x lies above
    // the folder, comes back starting with ../ and is refused.
    const QString back = RelativePath(projectFolder, absolute);
    if (back == u".." || back.startsWith(u"../") || QFileInfo(back).isAbsolute())
        return {};
    return absolute;
}

std::optional<QJsonObject> readOurs(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing version, or one that is no number, reads as -1 and fails like any version other
    // than 1.
    if (root.value(kFormatKey).toInt(-1) != kFormatVersion)
        return std::nullopt;
    return root;
}

} // namespace

QString BreakpointFileName(const QString &projectFile)
{
    const QFileInfo info(projectFile);
    // completeBaseName drops just the last suffix, so a.b.qlr gives a.b.qlb.
    return info.path() + u'/' + info.completeBaseName() + u".qlb"_s;
}

BreakpointFileLoad LoadBreakpointFile(const QString &path, const QString &projectFolder,
                                      BreakpointList &list)
{
    // Emptied before the file is looked at, so an early return leaves an empty list and not the
    // entries of the project before.
    list.Clear();
    BreakpointFileLoad result;
    const FileBytes file = ReadRegularFile(path, kMaxFileBytes);
    if (file.Failure == ReadFailure::Missing)
        return result;
    const QString shown = QFileInfo(path).fileName();
    if (file.Failure) {
        result.Problems.append(u"The breakpoints of this project in %1 were not read: %2."_s.arg(
            shown, ReadFailureText(*file.Failure, kMaxFileBytes, file.ErrorText)));
        return result;
    }
    const std::optional<QJsonObject> root = readOurs(file.Bytes);
    if (!root) {
        result.Problems.append(
            u"%1 is not a breakpoint file of Quilor; its breakpoints and watches were not read. "
            u"It is kept as %1.bad when the project's breakpoints are next saved."_s.arg(shown));
        return result;
    }
    result.Read = true;
    const QJsonArray breakpoints = root->value(u"breakpoints").toArray();
    for (const QJsonValue &value : breakpoints) {
        const QJsonObject entry = value.toObject();
        const QString relative = entry.value(u"file").toString();
        const int line = entry.value(u"line").toInt(0);
        const QString absolute = insideProject(projectFolder, relative);
        // toInt gives 0 for a line that is missing or no whole number, which fails the range
        // check. The empty name is tested here because insideProject also answers empty for it,
        // and the message would then speak of a file outside the project.
        if (line < 1 || line > kMaxLine || relative.isEmpty()) {
            result.Problems.append(u"A malformed breakpoint in %1 was left out."_s.arg(shown));
        } else if (absolute.isEmpty()) {
            result.Problems.append(
                u"A breakpoint in %1 names a file outside the project folder and was refused."_s
                    .arg(shown));
        } else {
            // Add ignores a pair the list already has, so a repeated entry gives one breakpoint
            // and no problem.
            list.Add(absolute, line);
        }
    }
    for (const QJsonValue &value : root->value(u"watches").toArray()) {
        if (!value.isString() || !list.AddWatch(value.toString()))
            result.Problems.append(
                u"A malformed watch expression in %1 was left out."_s.arg(shown));
    }
    return result;
}

bool SaveBreakpointFile(const QString &path, const QString &projectFolder,
                        const BreakpointList &list, QString *error)
{
    const FileBytes old = ReadRegularFile(path, kMaxFileBytes);
    if (old.Failure && old.Failure != ReadFailure::Missing) {
        // Something we cannot read or keep a copy of stays as it is.
        if (error)
            *error = u"%1 was not replaced: %2."_s.arg(
                path, ReadFailureText(*old.Failure, kMaxFileBytes, old.ErrorText));
        return false;
    }
    // The copy must succeed before the original is overwritten; if it fails, the save ends here
    // with the original still in place.
    if (!old.Failure && !readOurs(old.Bytes) &&
        !WriteGeneratedFile(path + u".bad"_s, old.Bytes, error))
        return false;
    QJsonArray breakpoints;
    for (const Breakpoint &b : list.Breakpoints()) {
        // The path about to be written passes the same test as on loading, so a file outside the
        // folder is skipped here and not refused at the next load.
        const QString relative = RelativePath(projectFolder, b.File);
        if (insideProject(projectFolder, relative).isEmpty())
            continue; // avr-libc and other outside sources are kept while Quilor runs only
        breakpoints.append(QJsonObject{{u"file"_s, relative}, {u"line"_s, b.Line}});
    }
    const QJsonObject root{{kFormatKey, kFormatVersion},
                           {u"breakpoints"_s, breakpoints},
                           {u"watches"_s, QJsonArray::fromStringList(list.Watches())}};
    return WriteGeneratedFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}

} // namespace Quilor
