#pragma once

#include "editor/filechange.h"
#include "insight/codehint.h"
#include "project/projectnode.h"
#include "shell/statuspanel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Quilor {

class EditControl;
class EditorTabs;
class ParserLink;
class TabCloseButton;

// One open file: its tab page, its editing control, its file names, modified state and line mark.
// The page control is the list of open editors: each page belongs to one TEditor, which removes
// and frees its page when it is freed.
class TEditor : public QObject
{
    Q_OBJECT

public:
    // Sets up page and control and, when `load` is set, reads the file. Returns the new editor,
    // or null when the file is missing or cannot be read (the user has been told, and no page is
    // left behind).
    static TEditor *Init(EditorTabs &tabs, bool inProject, const QString &caption,
                         const QString &fileName, bool load);
    ~TEditor() override;

    // Unique for the run: the project's file entries name their editor by it.
    const EditorId Id;
    bool InProject = false;
    QString FileName;
    bool IsNew = false;
    QPointer<QWidget> Sheet;
    ParserLink *Parser = nullptr;
    std::unique_ptr<TchList> HintList;
    std::vector<std::unique_ptr<TchList>> HintStack;
    QString FullPath;
    int MarkedLine = 0;
    QColor MarkColor;
    EditControl *Edit = nullptr;
    // FullPath as the change monitor saw it last: taken when the file is read or written, and
    // moved on by the monitor, so that each outside change is reported once.
    FileSnapshot FileTime;
    // FullPath as last read or written; empty when there was no file. A save that would
    // overwrite other bytes asks first.
    FileSnapshot KnownFile;

    // Writes the text to FileName unless the file is read-only and the user keeps it so. True
    // when the text was written; a write error is shown and leaves the text modified.
    bool Save();
    enum class SaveOutcome
    {
        Written,
        Declined,       // the user kept the file read-only
        NotOverwritten, // the user kept another program's newer file
        Failed
    };
    // Save, telling why nothing was written.
    SaveOutcome SaveWithOutcome();
    // Whether a caller that closes the text may go on: nothing of the text is lost that the user
    // did not choose to give up.
    static bool MayClose(SaveOutcome outcome)
    {
        return outcome == SaveOutcome::Written || outcome == SaveOutcome::Declined;
    }
    // The text differs from the bytes last read from or written to the file (a new text always).
    bool HasUnsavedEdits() const;
    // Writes the text to FileName without the read-only check and chooses the highlighter anew.
    bool WriteFile();
    // Reads FullPath again in place of the text and its unsaved changes, as one undo step,
    // keeping caret, top line and bookmarks where the new text is long enough. A read error is
    // shown and leaves the text as it was.
    bool Reload();
    // Asks whether to save a modified text; false when the user cancels.
    bool QuerySave();
    bool IsModified() const;
    void SetModified(bool modified);
    void SetFileName(const QString &fileName);
    void SetCaption(const QString &caption);
    QString GetCaption() const { return m_caption; }
    // Jumps to the line and paints it in `color` (text in the complement) until the caret leaves.
    void MarkLine(int line, const QColor &color);
    void ShowStatus();
    void ClearHints();

    // The page's modified mark (the close button's modified look).
    bool PageMarked() const { return m_pageMarked; }
    TabCloseButton *CloseButton() const { return m_closeButton; }
    int PageIndex() const;

    // The text-changed handling: sets the page's modified mark once.
    void TextChanged();
    // Undo and redo reaching or leaving the saved text clear or set the mark.
    void SavePointChanged(bool modified);

signals:
    // A status-bar panel's new HTML text: the caret's place and the insert mode.
    void statusPanelChanged(Quilor::StatusPanel panel, const QString &html);
    // The tab caption changed (the file was saved under another name).
    void captionChanged();
    // The file to be read was missing.
    void fileNotFound();
    // A key for the window's actions is coming: their enabling follows this editor's state.
    void updateActionsRequested();

private:
    explicit TEditor(EditorTabs &tabs);
    void showWriteError(const QString &error) const;
    bool setUp(bool inProject, const QString &caption, const QString &fileName, bool load);
    void afterWrite();
    // FileTime for the text just read or written, the file's stamp given.
    void recordFile(const FileStamp &stamp);
    void chooseHighlighter();
    void unmark();

    EditorTabs &m_tabs;
    QString m_caption;
    bool m_pageMarked = false;
    TabCloseButton *m_closeButton = nullptr;
};

} // namespace Quilor
