#pragma once

#include <QObject>

#include <functional>

namespace Quilor {

class TCompiler;

// The step before the firmware is run or written anywhere: a Make of the project through the
// build driver, with its progress window and messages (make itself does nothing when nothing is
// out of date), then the next step, once the build has ended without failing. One next step
// waits at a time; a build started by anyone else leaves it waiting.
class BuildFirst : public QObject
{
    Q_OBJECT

public:
    explicit BuildFirst(TCompiler &compiler, QObject *parent = nullptr);

    // Starts the build. `then` follows a build that did not fail, `failed` (when given) one that
    // failed or was cancelled. False when nothing was started: a build is in progress, or the
    // build driver was told not to start (the project is not saved).
    bool Start(std::function<void()> then, std::function<void()> failed = {});
    bool IsBuilding() const { return static_cast<bool>(m_then); }

private:
    void buildEnded();

    TCompiler &m_compiler;
    std::function<void()> m_then;
    std::function<void()> m_failed;
};

} // namespace Quilor
