#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace Quilor {

// Names an open editor without knowing its type; kNoEditor names none.
using EditorId = quint64;
constexpr EditorId kNoEditor = 0;

// One file of the project. The entry names the editor that shows it but does not own it.
struct ProjectFileEntry
{
    QString Path; // full path
    EditorId OpenEditor = kNoEditor;
};

// Image tags of tree nodes.
namespace ImageTag {
constexpr int Plain = 0;
constexpr int Unchecked = 1;
constexpr int Checked = 2;
constexpr int Folder = 26;
} // namespace ImageTag

// A node of the project tree: an HTML caption, an image tag, for file nodes the entry it shows,
// and its children in order. A node owns its children.
class ProjectNode
{
public:
    explicit ProjectNode(QString captionHtml = {}, int imageTag = ImageTag::Plain,
                         ProjectFileEntry *entry = nullptr);
    ~ProjectNode();
    ProjectNode(const ProjectNode &) = delete;
    ProjectNode &operator=(const ProjectNode &) = delete;

    QString CaptionHtml;
    int ImageIndex = ImageTag::Plain;
    ProjectFileEntry *Entry = nullptr;
    bool Expanded = false;

    ProjectNode *parent() const { return m_parent; }
    qsizetype childCount() const { return qsizetype(m_children.size()); }
    ProjectNode *child(qsizetype row) const { return m_children[size_t(row)].get(); }
    bool hasChildren() const { return !m_children.empty(); }
    qsizetype row() const; // index among the parent's children, -1 for a root
    qsizetype indexOf(const ProjectNode *child) const;

    ProjectNode *insertChild(qsizetype row, std::unique_ptr<ProjectNode> node);
    ProjectNode *appendChild(std::unique_ptr<ProjectNode> node);
    std::unique_ptr<ProjectNode> takeChild(qsizetype row);
    void clearChildren();

private:
    ProjectNode *m_parent = nullptr;
    std::vector<std::unique_ptr<ProjectNode>> m_children;
};

// True when `node` is `ancestor` or one of its descendants; false when `node` is null.
bool IsInSubtree(const ProjectNode *ancestor, const ProjectNode *node);

} // namespace Quilor
