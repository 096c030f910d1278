/*
 * Chooses between a first parse and an unconditional refresh; a closed project yields index -1, so
 * its files then count as foreign.
 */
#include "project/parserlink.h"

#include "project/project.h"

namespace Quilor {

void UpdateParserForFile(const TProject &project, ParserLink &parser, const QString &path)
{
    const bool isProject = project.IndexOfFile(path) >= 0;
    if (!parser.IsFileScanned(path)) {
        parser.QueueFile(path, isProject);
        parser.ParseQueue();
    } else {
        parser.RefreshFile(path, isProject, false, true);
    }
}

} // namespace Quilor
