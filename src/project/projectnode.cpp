/*
 * Keeps the links and the ownership of the project tree in step: inserting a node sets its parent,
 * and taking one out clears the parent and hands the node to the caller. A node's row is not
 * stored but found by a linear search in its parent.
 */
#include "project/projectnode.h"

#include <algorithm>

namespace Quilor {

ProjectNode::ProjectNode(QString captionHtml, int imageTag, ProjectFileEntry *entry)
    : CaptionHtml(std::move(captionHtml)), ImageIndex(imageTag), Entry(entry)
{}

ProjectNode::~ProjectNode()
{
    clearChildren();
}

qsizetype ProjectNode::row() const
{
    return m_parent ? m_parent->indexOf(this) : -1;
}

qsizetype ProjectNode::indexOf(const ProjectNode *child) const
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [child](const auto &c) { return c.get() == child; });
    return it == m_children.end() ? -1 : qsizetype(it - m_children.begin());
}

ProjectNode *ProjectNode::insertChild(qsizetype row, std::unique_ptr<ProjectNode> node)
{
    node->m_parent = this;
    // A row out of range lands at the nearest end: 9 with three children becomes 3.
    row = std::clamp<qsizetype>(row, 0, childCount());
    return m_children.insert(m_children.begin() + row, std::move(node))->get();
}

ProjectNode *ProjectNode::appendChild(std::unique_ptr<ProjectNode> node)
{
    return insertChild(childCount(), std::move(node));
}

std::unique_ptr<ProjectNode> ProjectNode::takeChild(qsizetype row)
{
    // Moved out before the erase, which would otherwise destroy it. The row must exist, as it is
    // not clamped here.
    std::unique_ptr<ProjectNode> node = std::move(m_children[size_t(row)]);
    m_children.erase(m_children.begin() + row);
    node->m_parent = nullptr;
    return node;
}

void ProjectNode::clearChildren()
{
    // Tear down without recursion: project files may nest folders thousands deep.
    std::vector<std::unique_ptr<ProjectNode>> pending = std::move(m_children);
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<ProjectNode> node = std::move(pending.back());
        pending.pop_back();
        // The children leave before the node dies, so its destructor finds none to descend into.
        for (auto &child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

bool IsInSubtree(const ProjectNode *ancestor, const ProjectNode *node)
{
    for (; node; node = node->parent()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

} // namespace Quilor
