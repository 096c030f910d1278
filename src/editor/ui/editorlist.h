#pragma once

namespace Quilor {

class TEditor;

// The open editors in page order, and the one in front. What a part needs that only reads the
// editors it is handed (the find window searches the active one).
class EditorList
{
public:
    virtual int Count() const = 0;
    // The editor of page n, null when there is no such page.
    virtual TEditor *EditorAt(int n) const = 0;
    // The editor of the page in front; null when there is none.
    virtual TEditor *ActiveEditor() const = 0;

protected:
    ~EditorList() = default;
};

} // namespace Quilor
