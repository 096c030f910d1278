/*
 * Keeps the installed Asker without owning it; asking before one is installed ends the program.
 */
#include "shell/ui/asker.h"

#include <QtGlobal>

namespace Quilor {

namespace {
Asker *g_asker = nullptr;
} // namespace

Asker &asker()
{
    if (!g_asker)
        qFatal("no asker installed");
    return *g_asker;
}

void setAsker(Asker *newAsker)
{
    g_asker = newAsker;
}

} // namespace Quilor
