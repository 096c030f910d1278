/*
 * Turns the text of a project file into tree nodes and file entries. A stream of XML events drives
 * it: a start tag moves a cursor to the matching skeleton node, the text behind that tag fills a
 * caption or adds a folder, a self-closed tag adds a file or a segment, and an end tag moves the
 * cursor back. The skeleton must be freshly built and the project's folder set before the load,
 * because several captions are extended in place and file paths are expanded against that folder.
 */
#include "project/captions.h"
#include "project/project.h"
#include "shell/filenames.h"
#include "shell/htmltext.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace Quilor {

namespace {

// The four characters XML counts as white space. QChar::isSpace would also match a no-break space,
// which may be a real part of a name.
bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Trims the text and turns every inner run of white space into one blank.
QString normalizedText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (QChar c : text) {
        if (isXmlSpace(c)) {
            // White space before the first kept character leaves the flag off, and a blank is
            // written only once another character follows, so both ends are trimmed in the same
            // pass: " a \r\n b " becomes "a b".
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank)
            result += u' ';
        pendingBlank = false;
        result += c;
    }
    return result;
}

// Maps a value of the file to its display text. The first match wins and an unknown value gives
// the fallback: for optim, "2" gives "Level II" and "9" gives "None".
QString label(const QString &value,
              std::initializer_list<std::pair<const char *, const char *>> map,
              const char *otherwise)
{
    for (const auto &[from, to] : map) {
        if (value == QLatin1String(from))
            return QString::fromLatin1(to);
    }
    return QString::fromLatin1(otherwise);
}

// Walks the file's events and applies each to the skeleton the caller has built. Text is matched
// against the start tag directly before it; everything up to the first XML error is applied.
class ProjectFileReader
{
public:
    explicit ProjectFileReader(TProject &project) : m_p(project), m_current(project.RootNode) {}

    QList<ProjectFileEntry *> read(const QString &text)
    {
        QXmlStreamReader xml(text);
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Characters) {
                // One run of text may arrive as several tokens, for instance around a CDATA
                // section, so the pieces are gathered until another token comes.
                m_text += xml.text();
                continue;
            }
            // Must run before the new tag is handled: the gathered text belongs to the start tag
            // before it, and m_current still points at that tag's place.
            flushText();
            if (token == QXmlStreamReader::StartElement) {
                const QString name = xml.qualifiedName().toString();
                if (isEmptyElement(text, xml)) {
                    emptyTag(name, xml.attributes());
                    // The reader still reports an end for this element, which was not entered.
                    // Without the flag, the end of a <Folder/> would step the cursor out of the
                    // folder around it.
                    m_skipEnd = true;
                    m_afterStart.clear();
                } else {
                    startTag(name);
                    m_afterStart = name;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (!m_skipEnd)
                    endTag(xml.qualifiedName().toString());
                m_skipEnd = false;
                m_afterStart.clear();
            }
        }
        flushText();
        return m_reopen;
    }

private:
    // The reader reports <a/> as a start and an end; the characters just read tell them apart.
    static bool isEmptyElement(const QString &text, const QXmlStreamReader &xml)
    {
        // The offset lies just behind the tag's '>', so for <File/> the two characters before it
        // are "/>". The bounds keep both indexes inside the text.
        const qint64 end = xml.characterOffset();
        return end >= 2 && end <= text.size() && text[end - 1] == u'>' && text[end - 2] == u'/';
    }

    void flushText()
    {
        const QString text = normalizedText(m_text);
        m_text.clear();
        // Indentation between tags normalizes to nothing and is dropped here, as is text that
        // follows an end tag or a self-closed one.
        if (!text.isEmpty() && !m_afterStart.isEmpty())
            textAfter(m_afterStart, text);
    }

    // Moves the cursor only. CPU and its siblings count only directly under Settings, and Flash
    // only under Memory, so the same word elsewhere has no effect. A Folder gets no node yet,
    // since its name comes with the text that follows.
    void startTag(const QString &name)
    {
        TProject &p = m_p;
        if (name == u"Files") {
            m_current = p.FilesNode;
            m_inFiles = true;
        } else if (name == u"Settings") {
            m_current = p.SettingsNode;
        } else if (m_current == p.SettingsNode) {
            if (name == u"CPU")
                m_current = p.CpuNode;
            else if (name == u"Memory")
                m_current = p.MemoryNode;
            else if (name == u"Flags")
                m_current = p.BuildFlagsNode;
            else if (name == u"gen_files")
                m_current = p.OutputFilesNode;
        } else if (m_current == p.MemoryNode) {
            if (name == u"Flash")
                m_current = p.FlashSegmentsNode;
            else if (name == u"EEPROM")
                m_current = p.EepromSegmentsNode;
            else if (name == u"RAM")
                m_current = p.RamSegmentsNode;
        }
    }

    // Steps back by tag name, without a stack, since each fixed section has one known parent. Tags
    // such as clock or optim did not move the cursor, so their ends change nothing.
    void endTag(const QString &name)
    {
        TProject &p = m_p;
        if (name == u"Files") {
            m_inFiles = false;
            m_current = p.RootNode;
        } else if (name == u"Settings") {
            m_current = p.RootNode;
        } else if (name == u"CPU" || name == u"Memory" || name == u"Flags" ||
                   name == u"gen_files") {
            m_current = p.SettingsNode;
        } else if (name == u"Flash" || name == u"EEPROM" || name == u"RAM") {
            m_current = p.MemoryNode;
        } else if (name == u"Folder") {
            // Folders nest to any depth, so they follow the parent link. The root has none, and
            // the check keeps the cursor from becoming null.
            if (m_current->parent())
                m_current = m_current->parent();
        }
    }

    void emptyTag(const QString &name, const QXmlStreamAttributes &attributes)
    {
        if (name == u"File" && m_inFiles)
            addFile(attributes);
        else if (name == u"Segment" &&
                 (m_current == m_p.FlashSegmentsNode || m_current == m_p.EepromSegmentsNode ||
                  m_current == m_p.RamSegmentsNode))
            addSegment(attributes);
    }

    // Sorting by name makes the order in the file irrelevant: path="a.c" open="1" becomes open,
    // path, so index 0 holds open and index 1 holds path. An element with fewer than two
    // attributes, or with another name in second place, is skipped.
    void addFile(const QXmlStreamAttributes &attributes)
    {
        QList<QXmlStreamAttribute> sorted(attributes.begin(), attributes.end());
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return a.qualifiedName().compare(b.qualifiedName()) < 0;
        });
        if (sorted.size() < 2 || sorted[1].qualifiedName() != u"path")
            return;
        QString path = sorted[1].value().toString();
        path.replace(u'\\', u'/');
        auto entry = std::make_unique<ProjectFileEntry>();
        // The entry gets the expanded path, while the caption below is built from the path as the
        // file gives it, with its backslashes turned.
        entry->Path = ExpandPath(m_p.Folder, path);
        // The project's list takes the entry over. The node and the reopen list keep plain
        // pointers, which stay valid while the list grows because the entry itself does not move.
        ProjectFileEntry *added = entry.get();
        m_p.FileList.push_back(std::move(entry));
        m_current->appendChild(
            std::make_unique<ProjectNode>(FileCaptionHtml(path), ImageTag::Plain, added));
        if (sorted[0].qualifiedName() == u"open" && sorted[0].value() != u"0")
            m_reopen.append(added);
    }

    void addSegment(const QXmlStreamAttributes &attributes)
    {
        const QString name = attributes.value(QLatin1String("name")).toString();
        const QString address = attributes.value(QLatin1String("address")).toString();
        m_current->appendChild(std::make_unique<ProjectNode>(SegmentCaptionHtml(name, address)));
    }

    // Neither argument is empty, as flushText sees to that. Settings are matched by the cursor's
    // place before their name, so type counts only inside CPU.
    void textAfter(const QString &name, const QString &text)
    {
        TProject &p = m_p;
        if (name == u"Project") {
            p.Name = text;
            p.MakefileName = text + QStringLiteral(".qlm");
            p.RootNode->CaptionHtml +=
                QStringLiteral("<b> ") + HtmlEscaped(text) + QStringLiteral("</b>");
        } else if (name == u"Folder") {
            if (m_inFiles) {
                // The cursor enters the new folder, so what follows becomes its child until the
                // end tag steps out again.
                m_current = m_current->appendChild(
                    std::make_unique<ProjectNode>(FolderCaptionHtml(text), ImageTag::Folder));
            }
        } else if (m_current == p.CpuNode) {
            // The added </A> closes an anchor that the skeleton's caption left open. Reading twice
            // onto the same nodes would therefore append the value twice.
            if (name == u"type")
                p.CpuTypeNode->CaptionHtml += HtmlEscaped(text) + QStringLiteral("</A>");
            else if (name == u"clock")
                p.ClockNode->CaptionHtml += HtmlEscaped(text) + QStringLiteral("</A> Hz");
        } else if (m_current == p.BuildFlagsNode) {
            buildFlag(name, text);
        } else if (m_current == p.OutputFilesNode) {
            outputFile(TrimmedText(name), text);
        }
    }

    void buildFlag(const QString &name, const QString &text)
    {
        TProject &p = m_p;
        // One text serves both the caption and the menu lookup, so the labels below must agree
        // with the menu items and with the strings the writer maps back to digits.
        auto choose = [&p](ChoiceMenu &menu, ProjectNode *node, const QString &value) {
            node->CaptionHtml += HtmlEscaped(value) + QStringLiteral("</A><BR>");
            p.CheckMenuItem(menu, menu.indexOf(value));
        };
        if (name == u"optim") {
            choose(p.OptimMenu, p.OptimNode,
                   label(text,
                         {{"s", "Size"}, {"1", "Level I"}, {"2", "Level II"}, {"3", "Level III"}},
                         "None"));
        } else if (name == u"unsign_char") {
            choose(p.CharSignedMenu, p.CharNode, label(text, {{"0", "Signed"}}, "Unsigned"));
        } else if (name == u"unsign_bit") {
            choose(p.BitfSignedMenu, p.BitfieldsNode, label(text, {{"0", "Signed"}}, "Unsigned"));
        } else if (name == u"printf") {
            // Replaced whole, not extended. The printf and scanf menus are brought in line later,
            // by LoadFromFile.
            p.PrintfNode->CaptionHtml =
                QStringLiteral("<IMG src=\"idx:75\"> printf: <a href=\"printf\">") +
                HtmlEscaped(text) + QStringLiteral("</A><BR>");
        } else if (name == u"scanf") {
            p.ScanfNode->CaptionHtml =
                QStringLiteral("<IMG src=\"idx:76\"> scanf: <a href=\"scanf\">") +
                HtmlEscaped(text) + QStringLiteral("</A><BR>");
        }
    }

    // Case is ignored, which suits the writer: it takes the tags of the check boxes from their
    // captions. Any text but "0" ticks a box, and an unknown name is ignored.
    void outputFile(const QString &name, const QString &text)
    {
        TProject &p = m_p;
        auto is = [&](const char *wanted) {
            return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
        };
        if (is("OutFormat")) {
            p.OutFormatNode->CaptionHtml =
                QStringLiteral("<IMG src=\"idx:79\"> Output Format: <a href=\"OutFormat\">") +
                HtmlEscaped(text) + QStringLiteral("</A><BR>");
        } else if (is("DbgFormat")) {
            p.DbgFormatNode->CaptionHtml =
                QStringLiteral("<IMG src=\"idx:80\"> Debug Format: <a href=\"DbgFormat\">") +
                HtmlEscaped(text) + QStringLiteral("</A><BR>");
        } else {
            ProjectNode *box = is("list")       ? p.ListNode
                               : is("map")      ? p.MapNode
                               : is("makefile") ? p.MakefileNode
                                                : nullptr;
            if (box)
                box->ImageIndex = text == u"0" ? ImageTag::Unchecked : ImageTag::Checked;
        }
    }

    TProject &m_p;
    ProjectNode *m_current;
    bool m_inFiles = false;
    bool m_skipEnd = false;
    QString m_afterStart; // name of the start tag directly before, "" after any other tag
    QString m_text;
    // Entries marked open, in file order; the project's FileList owns them.
    QList<ProjectFileEntry *> m_reopen;
};

} // namespace

QList<ProjectFileEntry *> TProject::LoadFromFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text and adds nothing; LoadProject tests for
    // that beforehand. Decoding up front also gives isEmptyElement a string it can index by the
    // reader's offset.
    const QString text =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    // The reader changes nodes directly, without a signal for each, so the whole read stands
    // between these two signals.
    emit treeAboutToBeReset();
    QList<ProjectFileEntry *> reopen = ProjectFileReader(*this).read(text);
    RootNode->Expanded = true;
    FilesNode->Expanded = true;
    emit treeReset();
    IsOpen = true;
    SetModified(false);
    // Comes after the read because it needs the final captions. The optimisation, char and
    // bit-field menus are missing here since buildFlag has already ticked them.
    SyncChoiceMenu(PrintfMenu, PrintfNode, PrintfMenu.key());
    SyncChoiceMenu(ScanfMenu, ScanfNode, ScanfMenu.key());
    SyncChoiceMenu(OutFormatMenu, OutFormatNode, OutFormatMenu.key());
    SyncChoiceMenu(DbgFormatMenu, DbgFormatNode, DbgFormatMenu.key());
    return reopen;
}

} // namespace Quilor
