/*
 * Builds the project file's text from the tree and puts it on disk. Settings are read back out of
 * the node captions, while folders and files come from the Files branch in tree order. The indent
 * depth lives in the project and is shared by the nested steps, so each step must leave it as it
 * found it. Tag names, labels and digits mirror those the reader expects; a change on one side
 * needs the same change on the other.
 */
#include "project/captions.h"
#include "project/project.h"
#include "shell/atomicfile.h"
#include "shell/filenames.h"

#include <QFileInfo>

#include <vector>

namespace Quilor {

namespace {

// XML 1.0 cannot carry control characters (not even as references), lone surrogates, U+FFFE
// or U+FFFF; a reader stops at the first one and the rest of the project would be lost. A name
// or path holding one (a Linux file name may) loses just that character.
QString withoutNonXmlCharacters(QString text)
{
    // Compacts in place: kept never runs ahead of i, so no unread character is overwritten. For a,
    // U+0001, b the b moves to index 1, kept ends at 2 and the truncate drops the rest.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text[i + 1].unicode());
        if (pair) {
            // A valid pair is kept whole. The i++ here and the one in the loop head together step
            // over both halves.
            text[kept++] = text[i++];
            text[kept++] = text[i];
            continue;
        }
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' ||
                             (c >= 0x20 && !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF);
        if (allowed)
            text[kept++] = text[i];
    }
    text.truncate(kept);
    return text;
}

// Element text: the two characters that XML never allows raw in text, and the '>' of "]]>",
// which a reader refuses in text (a folder may be named so; the rest of the file would be lost).
QString escapedText(QString text)
{
    text = withoutNonXmlCharacters(std::move(text));
    // The ampersand must go first, or those of the references added below would be escaped again
    // and '<' would end up as "&amp;lt;".
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(QStringLiteral("]]>"), QStringLiteral("]]&gt;"));
    return text;
}

// Attribute values. A POSIX path may hold '"', '&' or '<'; written raw they would end the
// file's readable part there and lose the rest of the project.
QString escapedAttribute(QString text)
{
    text = escapedText(std::move(text));
    // Done after escapedText so that the ampersand of "&quot;" is not escaped in turn. An
    // apostrophe may stay raw because the values stand in double quotes.
    text.replace(u'"', QStringLiteral("&quot;"));
    return text;
}

// One object serves one write: m_text only grows, so a second call would append to the first
// result.
class ProjectFileWriter
{
public:
    explicit ProjectFileWriter(TProject &project)
        : m_project(project), m_folder(QFileInfo(project.FileName).absolutePath())
    {}

    QByteArray write()
    {
        TProject &p = m_project;
        p.IndentLevel = 0;
        line(QStringLiteral("<?xml version=\"1.0\"?>"));
        // The name is bare text directly behind the tag, where the reader looks for it. The line
        // break and indent after it are trimmed on reading.
        line(QStringLiteral("<Project>") + escapedText(p.Name));
        nested([&] {
            line(QStringLiteral("<Files>"));
            // Not wrapped in nested, because folderContent raises and restores the indent itself.
            folderContent(p.FilesNode);
            line(QStringLiteral("</Files>"));
            line(QStringLiteral("<Settings>"));
            nested([&] { settings(); });
            line(QStringLiteral("</Settings>"));
        });
        line(QStringLiteral("</Project>"));
        return m_text.toUtf8();
    }

private:
    void line(const QString &text)
    {
        // Four blanks for each level, so a line at level 2 starts with eight.
        m_text += QString(4 * m_project.IndentLevel, u' ') + text + QStringLiteral("\r\n");
    }

    template <typename Body> void nested(Body body)
    {
        ++m_project.IndentLevel;
        body();
        --m_project.IndentLevel;
    }

    // Only the text is escaped; the name must already be a valid tag name. An empty text still
    // gives both tags, and the reader then leaves its default in place.
    void element(const QString &name, const QString &text)
    {
        line(u'<' + name + u'>' + escapedText(text) + QStringLiteral("</") + name + u'>');
    }

    // Goes by path, not by entry: the first entry naming the same file decides, so nodes that
    // share a path get the same open mark.
    bool fileIsOpen(const ProjectFileEntry *entry) const
    {
        for (const auto &candidate : m_project.FileList) {
            if (SameFileName(candidate->Path, entry->Path))
                return candidate->OpenEditor != kNoEditor;
        }
        return false;
    }

    // Iterative: hand-edited project files may nest folders thousands deep.
    void folderContent(const ProjectNode *files)
    {
        // A folder being written and the index of its next child. The stack holds the chain from
        // Files down to the current folder.
        struct Frame
        {
            const ProjectNode *folder;
            qsizetype next;
        };
        std::vector<Frame> stack{{files, 0}};
        ++m_project.IndentLevel;
        while (!stack.empty()) {
            // The push_back below may move the frames and leave this reference dangling, so next
            // is advanced while the child is fetched and top is not used after the push.
            Frame &top = stack.back();
            if (top.next == top.folder->childCount()) {
                stack.pop_back();
                --m_project.IndentLevel;
                // The last frame popped is Files itself, whose end tag write() adds.
                if (!stack.empty())
                    line(QStringLiteral("</Folder>"));
                continue;
            }
            const ProjectNode *child = top.folder->child(top.next++);
            // Children are tested first, so a node that has them is written as a folder whatever
            // its image. An empty folder is known by its image tag alone, and a childless node
            // with neither that tag nor an entry is left out.
            if (child->hasChildren()) {
                line(QStringLiteral("<Folder>") + escapedText(TProject::GetNodeLabel(child)));
                ++m_project.IndentLevel;
                stack.push_back({child, 0});
            } else if (child->ImageIndex == ImageTag::Folder) {
                line(QStringLiteral("<Folder>") + escapedText(TProject::GetNodeLabel(child)));
                line(QStringLiteral("</Folder>"));
            } else if (child->Entry) {
                line(QStringLiteral("<File path=\"") +
                     escapedAttribute(RelativePath(m_folder, child->Entry->Path)) +
                     QStringLiteral("\" open=\"") + (fileIsOpen(child->Entry) ? u'1' : u'0') +
                     QStringLiteral("\"/>"));
            }
        }
    }

    // The caption's anchor is called addr but the attribute is address, the name the reader asks
    // for. An empty list still gets its pair of tags.
    void segments(const QString &element, const ProjectNode *list)
    {
        line(u'<' + element + u'>');
        nested([&] {
            for (qsizetype row = 0; row < list->childCount(); ++row) {
                const ProjectNode *segment = list->child(row);
                line(QStringLiteral("<Segment name=\"") +
                     escapedAttribute(TProject::GetAnchorValue(segment, QStringLiteral("name"))) +
                     QStringLiteral("\" address=\"") +
                     escapedAttribute(TProject::GetAnchorValue(segment, QStringLiteral("addr"))) +
                     QStringLiteral("\"/>"));
            }
        });
        line(QStringLiteral("</") + element + u'>');
    }

    void settings()
    {
        const TProject &p = m_project;
        auto value = [](const ProjectNode *node, const char *key) {
            return TProject::GetAnchorValue(node, QString::fromLatin1(key));
        };
        line(QStringLiteral("<CPU>"));
        nested([&] {
            element(QStringLiteral("type"), value(p.CpuTypeNode, "cpu"));
            element(QStringLiteral("clock"), value(p.ClockNode, "clock"));
        });
        line(QStringLiteral("</CPU>"));
        line(QStringLiteral("<Memory>"));
        nested([&] {
            segments(QStringLiteral("Flash"), p.FlashSegmentsNode);
            segments(QStringLiteral("EEPROM"), p.EepromSegmentsNode);
            segments(QStringLiteral("RAM"), p.RamSegmentsNode);
        });
        line(QStringLiteral("</Memory>"));
        line(QStringLiteral("<Flags>"));
        nested([&] {
            // The inverse of the reader's buildFlag: "Level II" is written as 2, and a text that
            // matches none of these stays 0, which reads back as "None".
            const QString optim = value(p.OptimNode, "optim");
            QString letter = QStringLiteral("0");
            if (optim == u"Size")
                letter = QStringLiteral("s");
            else if (optim == u"Level I")
                letter = QStringLiteral("1");
            else if (optim == u"Level II")
                letter = QStringLiteral("2");
            else if (optim == u"Level III")
                letter = QStringLiteral("3");
            element(QStringLiteral("optim"), letter);
            // The tag states unsignedness, so "Signed" gives 0 and any other caption value gives
            // 1. The bit-field flag below works the same way.
            element(QStringLiteral("unsign_char"), value(p.CharNode, "schar") == u"Signed"
                                                       ? QStringLiteral("0")
                                                       : QStringLiteral("1"));
            element(QStringLiteral("unsign_bit"), value(p.BitfieldsNode, "sbitf") == u"Signed"
                                                      ? QStringLiteral("0")
                                                      : QStringLiteral("1"));
            element(QStringLiteral("printf"), value(p.PrintfNode, "printf"));
            element(QStringLiteral("scanf"), value(p.ScanfNode, "scanf"));
        });
        line(QStringLiteral("</Flags>"));
        line(QStringLiteral("<gen_files>"));
        nested([&] {
            element(QStringLiteral("OutFormat"), value(p.OutFormatNode, "OutFormat"));
            element(QStringLiteral("DbgFormat"), value(p.DbgFormatNode, "DbgFormat"));
            // Rows 0 and 1 are passed over. From row 2 on, the trimmed caption becomes the tag
            // name, so reordering rows or rewording a caption changes the file format; the reader
            // knows list, map and makefile.
            for (qsizetype row = 2; row < p.OutputFilesNode->childCount(); ++row) {
                const ProjectNode *box = p.OutputFilesNode->child(row);
                element(TrimmedText(box->CaptionHtml), box->ImageIndex == ImageTag::Checked
                                                           ? QStringLiteral("1")
                                                           : QStringLiteral("0"));
            }
        });
        line(QStringLiteral("</gen_files>"));
    }

    TProject &m_project;
    const QString m_folder; // paths are written relative to the project file's folder
    QString m_text;
};

} // namespace

// Makes a new writer for each call, so the text starts empty. It cannot be const because writing
// changes the project's IndentLevel.
QByteArray TProject::ProjectFileText()
{
    return ProjectFileWriter(*this).write();
}

// The whole text is built before the write begins. If the write fails, IsNew and the modified
// state stay as they were, so the changes still count as unsaved.
bool TProject::SaveToFile(QString *error)
{
    if (!WriteFileAtomically(FileName, ProjectFileText(), error))
        return false;
    IsNew = false;
    SetModified(false);
    return true;
}

} // namespace Quilor
