/*
 * Chains a next step onto a Make: the stored callback itself marks that one is waiting, and the
 * driver's end signal takes it and runs one of the two.
 */
#include "builder/buildfirst.h"

#include "builder/compiler.h"

#include <utility>

namespace Quilor {

BuildFirst::BuildFirst(TCompiler &compiler, QObject *parent) : QObject(parent), m_compiler(compiler)
{
    connect(&compiler, &TCompiler::buildEnded, this, &BuildFirst::buildEnded);
}

bool BuildFirst::Start(std::function<void()> then, std::function<void()> failed)
{
    // An empty `then` is refused since IsBuilding reads m_then: the build's end would be ignored.
    if (IsBuilding() || m_compiler.IsBusy() || !then)
        return false;
    // Stored before the start, so IsBuilding already holds while the observer prepares the build.
    m_then = std::move(then);
    m_failed = std::move(failed);
    if (m_compiler.StartBuild(BuildKind::Make))
        return true;
    m_then = nullptr;
    m_failed = nullptr;
    return false;
}

void BuildFirst::buildEnded()
{
    if (!IsBuilding())
        return;
    // Taken first: the next step may start another build.
    std::function<void()> then = std::exchange(m_then, nullptr);
    std::function<void()> failed = std::exchange(m_failed, nullptr);
    if (!m_compiler.Outcome.Failed)
        then();
    else if (failed)
        failed();
}

} // namespace Quilor
