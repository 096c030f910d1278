/*
 * Walks the project's files, expands the recipe of those with a compile rule and stores the
 * resulting words as one JSON entry per file. A separate lookup finds the avr-libc folder that a
 * caller can pass in as the extra include path.
 */
#include "make/compilecommands.h"

#include "make/compilerules.h"
#include "make/makevariables.h"
#include "project/project.h"
#include "shell/filenames.h"
#include "shell/toolchain.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Quilor::MakeGen {

QByteArray CompileCommandsText(const TProject &project, const MakeVariables &variables,
                               const QString &libcInclude)
{
    const QString folder = QFileInfo(project.FileName).absolutePath();
    QJsonArray entries;
    for (const auto &entry : project.FileList) {
        const CompileRule *rule = CompileRuleFor(entry->Path);
        if (!rule)
            continue;
        // The same relative path serves the recipe, the object name and "file"; "directory" tells
        // readers what it is relative to.
        const QString source = RelativePath(folder, entry->Path);
        // The values were checked to hold no blank or quote, so the shell splits the recipe at
        // its blanks and nowhere else.
        QStringList arguments = variables.ExpandRecipe(rule->Recipe, source, ObjectPathOf(source))
                                    .split(u' ', Qt::SkipEmptyParts);
        // Added after the split and joined to -I without a blank, so a folder whose name holds
        // blanks remains one argument.
        if (!libcInclude.isEmpty())
            arguments << QStringLiteral("-I") + libcInclude;
        entries.append(
            QJsonObject{{QStringLiteral("directory"), folder},
                        {QStringLiteral("file"), source},
                        {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}});
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Indented);
}

QString AvrLibcIncludeFolder()
{
    const QStringList folders = IncludeFoldersOf(ToolChainOnPath(qEnvironmentVariable("PATH")));
    if (folders.isEmpty())
        return {};
    QString include = folders.first();
    // The last character goes without a test, which relies on the folder ending in '/':
    // "/opt/avr/include/" becomes "/opt/avr/include".
    include.chop(1);
    return include;
}

} // namespace Quilor::MakeGen
