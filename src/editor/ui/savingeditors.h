#pragma once

namespace Quilor {

// What a restore needs of the editor tabs: the texts on disk before the project is backed up
// (a build's preparation asks the same of them).
class SavingEditors
{
public:
    // Save All: every modified text written, a new one through Save File As.
    virtual void SaveAllExecute() = 0;

protected:
    ~SavingEditors() = default;
};

} // namespace Quilor
