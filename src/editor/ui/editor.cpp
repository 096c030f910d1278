/*
 * Opens one document as a tab page with an editing control, tracks whether its text is saved, and
 * writes, reloads and marks lines in it. Init creates the object and setUp does the work: read the
 * file, add the page, then connect the control. From then on the control's signals drive the
 * modified mark, the status texts and the coloured line, and m_tabs passes the results on to the
 * window. A snapshot of the file's bytes is taken after a read or write, and saving compares the
 * disk with it.
 */
#include "editor/ui/editor.h"

#include "editor/textfile.h"
#include "editor/ui/avrlexer.h"
#include "editor/ui/editcontrol.h"
#include "editor/ui/editortabs.h"
#include "editor/ui/filechecks.h"
#include "editor/ui/tabclosebutton.h"
#include "shell/filenames.h"
#include "shell/ui/asker.h"

#include <Qsci/qscilexer.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quilor {

namespace {

QString fullPathOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Each channel is mirrored, so yellow (255, 255, 0) becomes blue (0, 0, 255); alpha is not carried
// over.
QColor complement(const QColor &color)
{
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

// Tab texts treat '&' as a mnemonic marker.
QString tabText(const QString &caption)
{
    QString text = caption;
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

namespace {

// Counting starts above kNoEditor, so an id is not mistaken for "no editor", and a freed editor's
// id is not handed out again.
EditorId nextEditorId()
{
    static EditorId last = kNoEditor;
    return ++last;
}

} // namespace

TEditor::TEditor(EditorTabs &tabs) : QObject(&tabs), Id(nextEditorId()), m_tabs(tabs)
{}

// removeTab takes the page off the control without deleting it, so the page is deleted here
// afterwards. A page whose setUp failed during the read has no tab yet, and indexOf gives -1 for
// it.
TEditor::~TEditor()
{
    ClearHints();
    if (Sheet) {
        if (QTabWidget *pages = m_tabs.PageControl()) {
            const int index = pages->indexOf(Sheet);
            if (index >= 0)
                pages->removeTab(index);
        }
        delete Sheet.data(); // and the control on it
    }
}

// Relay comes before setUp because setUp can already emit fileNotFound, which would otherwise
// reach nobody. Deleting the editor on failure also frees a page that setUp had begun.
TEditor *TEditor::Init(EditorTabs &tabs, bool inProject, const QString &caption,
                       const QString &fileName, bool load)
{
    auto *editor = new TEditor(tabs);
    tabs.Relay(editor);
    if (!editor->setUp(inProject, caption, fileName, load)) {
        delete editor;
        return nullptr;
    }
    return editor;
}

bool TEditor::setUp(bool inProject, const QString &caption, const QString &fileName, bool load)
{
    FileTime = {};
    InProject = inProject;
    MarkedLine = 0;
    HintStack.clear();
    FileName = fileName.isEmpty() ? caption : fileName;

    if (load && !QFileInfo::exists(FileName)) {
        asker().ShowBox(QStringLiteral("File: <b>") + FileName.toHtmlEscaped() +
                            QStringLiteral("</b> not found!"),
                        MsgKind::Error, MsgButton::Ok);
        emit fileNotFound();
        return false;
    }

    // The page joins the page control only once the file is in, so a failed read leaves none.
    m_caption = caption;
    Sheet = new QWidget;
    // EditorTabs::EditorAt reads this property to get from a page back to its editor, so the name
    // must be the same in both places.
    Sheet->setProperty("QuilorEditor", QVariant::fromValue(static_cast<QObject *>(this)));
    auto *layout = new QVBoxLayout(Sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    Edit = new EditControl(Sheet);
    layout->addWidget(Edit);
    Edit->SetGutterLeftOffset(14);
    m_tabs.ApplyOptionsTo(*Edit);
    chooseHighlighter();

    if (load) {
        // The stamp is taken before the read. If another program writes the file in between, the
        // recorded stamp is the older one and does not vouch for bytes that were not read.
        const FileStamp stamp = StampOf(FileName);
        QString error;
        if (!Edit->LoadFromFile(FileName, &error)) {
            asker().ShowBox(QStringLiteral("File: <b>") + FileName.toHtmlEscaped() +
                                QStringLiteral("</b> cannot be read:<br>") + error.toHtmlEscaped(),
                            MsgKind::Error, MsgButton::Ok);
            return false;
        }
        IsNew = false;
        FullPath = fullPathOf(FileName);
        recordFile(stamp);
        m_tabs.AddRecentFile(FullPath);
    } else {
        IsNew = true;
    }
    // Only now: a failed read leaves no tab for these to act on.
    if (QAction *action = m_tabs.Actions().SaveFileAs)
        action->setEnabled(true);
    if (QAction *action = m_tabs.Actions().CloseFile)
        action->setEnabled(true);

    QTabWidget *pages = m_tabs.PageControl();
    const int index = pages->addTab(Sheet, tabText(m_caption));
    m_closeButton = new TabCloseButton;
    pages->tabBar()->setTabButton(index, QTabBar::RightSide, m_closeButton);
    connect(m_closeButton, &QAbstractButton::clicked, this,
            [this] { m_tabs.CloseRequested(this); });
    pages->setCurrentIndex(index);

    // Connected after LoadFromFile, so that filling the control does not mark the page as
    // modified.
    connect(Edit, &EditControl::textChanged, this, &TEditor::TextChanged);
    connect(Edit, &EditControl::modifiedChanged, this, &TEditor::SavePointChanged);
    Edit->SetLineColorsQuery([this](int line) -> std::optional<LineColors> {
        if (MarkedLine == 0 || line != MarkedLine)
            return std::nullopt;
        return LineColors{complement(MarkColor), MarkColor};
    });
    connect(Edit, &EditControl::statusChanged, this, [this] {
        ShowStatus();
        if (MarkedLine != 0 && Edit->CaretXY().line != MarkedLine)
            unmark();
    });
    connect(Edit, &EditControl::keyDown, this, [this] { unmark(); });
    connect(Edit, &EditControl::windowKeyComing, this, &TEditor::updateActionsRequested);
    connect(Edit, &EditControl::filesDropped, &m_tabs, [this](const QStringList &paths) {
        for (const QString &path : paths)
            m_tabs.OpenFileByPath(path);
    });

    m_tabs.EditorSetUp(this);
    Parser = &m_tabs.Parser();
    // Typing goes to the document just opened or created.
    Edit->TakeFocus();
    return true;
}

// The lexer gets the control as its parent. For main.c with an AvrLexer the bracket style is
// CStyleBase + AvrCAttr::Symbol; for main.s, or when NewHighlighter returns another lexer or null,
// it is nullopt.
void TEditor::chooseHighlighter()
{
    QsciLexer *lexer = m_tabs.NewHighlighter(FileName, Edit);
    Edit->SetHighlighter(lexer);
    // Brackets are marked in C sources only, and only where the C scanner calls them symbols.
    const bool cSource = HasExtension(FileName, u".c") || HasExtension(FileName, u".h");
    Edit->SetBracketMarkStyle(cSource && qobject_cast<const AvrLexer *>(lexer)
                                  ? std::optional<int>(AvrLexer::CStyleBase + AvrCAttr::Symbol)
                                  : std::nullopt);
}

void TEditor::recordFile(const FileStamp &stamp)
{
    // The text encodes to exactly the bytes it was read from or written as.
    TextFormat format = Edit->Format();
    FileTime = MakeSnapshot(stamp, EncodeText(Edit->Text(), format));
    KnownFile = FileTime;
}

// Compares bytes instead of the modified flag: a letter typed and then deleted by hand gives false
// here, though IsModified may still be true. A new text has no file to compare with, so IsNew is
// tested first.
bool TEditor::HasUnsavedEdits() const
{
    TextFormat format = Edit->Format();
    return IsNew || !SameBytes(KnownFile, EncodeText(Edit->Text(), format));
}

bool TEditor::Reload()
{
    const int topLine = Edit->TopLine();
    const TextPosition caret = Edit->CaretXY();
    std::array<std::optional<TextPosition>, BookmarkCount> bookmarks;
    for (int n = 0; n < BookmarkCount; ++n)
        bookmarks[size_t(n)] = Edit->Bookmark(n);

    const FileStamp stamp = StampOf(FullPath);
    QString error;
    if (!Edit->LoadFromFile(FullPath, &error, EditControl::LoadKind::Reload)) {
        asker().ShowBox(QStringLiteral("File: <b>") + FullPath.toHtmlEscaped() +
                            QStringLiteral("</b> cannot be read:<br>") + error.toHtmlEscaped(),
                        MsgKind::Error, MsgButton::Ok);
        return false;
    }
    recordFile(stamp);
    SetModified(false);
    if (Edit->LineCount() >= caret.line) {
        Edit->SetCaretXY(caret);
        Edit->SetTopLine(topLine);
    }
    for (int n = 0; n < BookmarkCount; ++n) {
        const std::optional<TextPosition> &mark = bookmarks[size_t(n)];
        if (mark && mark->line <= Edit->LineCount())
            Edit->SetBookmark(n, *mark);
        else
            Edit->ClearBookmark(n);
    }
    return true;
}

int TEditor::PageIndex() const
{
    return Sheet ? m_tabs.PageControl()->indexOf(Sheet) : -1;
}

bool TEditor::IsModified() const
{
    return m_pageMarked || Edit->Modified();
}

void TEditor::SetModified(bool modified)
{
    m_pageMarked = modified;
    Edit->SetModified(modified);
    if (m_closeButton)
        m_closeButton->setModifiedLook(modified);
}

// The first change sets the mark and turns the save actions on; while the mark stands, later
// changes return at once. Clearing m_pageMarked therefore makes the next change count again.
void TEditor::TextChanged()
{
    if (m_pageMarked)
        return;
    m_pageMarked = true;
    if (m_closeButton)
        m_closeButton->setModifiedLook(true);
    m_tabs.EnableSaveActions(this);
}

void TEditor::SavePointChanged(bool modified)
{
    if (modified) {
        TextChanged();
        return;
    }
    // Undone back to the saved text. A new file keeps its mark: it has never been saved.
    if (!m_pageMarked || IsNew || Edit->Modified())
        return;
    m_pageMarked = false;
    if (m_closeButton)
        m_closeButton->setModifiedLook(false);
    m_tabs.UpdateSaveActions();
}

// FullPath must be settled before recordFile takes its stamp, and IsNew is read before it is
// cleared. For a file that is not new FullPath stays as it is, so SaveFileAs sets it beforehand.
void TEditor::afterWrite()
{
    if (IsNew)
        FullPath = fullPathOf(FileName);
    recordFile(StampOf(FullPath));
    SetModified(false);
    IsNew = false;
}

bool TEditor::Save()
{
    return SaveWithOutcome() == SaveOutcome::Written;
}

// The && chain shows the question only if the disk holds other bytes than KnownFile. The
// write-protection check follows, so a user who refuses to overwrite does not reach it. A new file
// skips both.
TEditor::SaveOutcome TEditor::SaveWithOutcome()
{
    // Another program's change that the user kept out of the editor is not lost unasked.
    if (!IsNew && HoldsOtherBytes(FullPath, KnownFile) &&
        asker().ShowBox(QStringLiteral("The file on disk is newer than the text in Quilor. "
                                       "Overwrite it?"),
                        MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) != MsgResult::Yes)
        return SaveOutcome::NotOverwritten;
    if (!IsNew && !CheckWritable(FileName))
        return SaveOutcome::Declined;
    QString error;
    if (!Edit->SaveToFile(FileName, &error)) {
        showWriteError(error);
        return SaveOutcome::Failed;
    }
    afterWrite();
    return SaveOutcome::Written;
}

void TEditor::showWriteError(const QString &error) const
{
    asker().ShowBox(QStringLiteral("File: <b>") + FileName.toHtmlEscaped() +
                        QStringLiteral("</b> could not be saved:<br>") + error.toHtmlEscaped(),
                    MsgKind::Error, MsgButton::Ok);
}

// The highlighter is chosen after the write because the name may have a new extension: file1 saved
// as delay.s may need another lexer.
bool TEditor::WriteFile()
{
    QString error;
    if (!Edit->SaveToFile(FileName, &error)) {
        showWriteError(error);
        return false;
    }
    afterWrite();
    chooseHighlighter();
    return true;
}

// No counts as consent to lose the changes, so it returns true just as for an unmodified text.
// After Yes, MayClose lets Written and Declined go on, while Failed and NotOverwritten keep the
// tab open.
bool TEditor::QuerySave()
{
    if (!IsModified())
        return true;
    const MsgResult answer =
        asker().ShowBox(QStringLiteral("<b>") + m_caption.toHtmlEscaped() +
                            QStringLiteral("</b> has been modified\r\n"
                                           "Do you want to save it?"),
                        MsgKind::Warning, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
    if (answer == MsgResult::Cancel)
        return false;
    // A text that could not be written stays open rather than being lost with its tab.
    if (answer == MsgResult::Yes)
        return MayClose(SaveWithOutcome());
    return true;
}

void TEditor::SetFileName(const QString &fileName)
{
    if (fileName == FileName)
        return;
    FileName = fileName;
    SetCaption(FileNamePart(fileName));
}

void TEditor::SetCaption(const QString &caption)
{
    m_caption = caption;
    const int index = PageIndex();
    if (index >= 0)
        m_tabs.PageControl()->setTabText(index, tabText(caption));
    emit captionChanged();
}

// The old mark's line is repainted after MarkedLine has changed, so that it loses its colour. The
// caret is set to the new line last, when statusChanged already finds MarkedLine equal to it and
// keeps the mark.
void TEditor::MarkLine(int line, const QColor &color)
{
    Edit->GotoLineAndCenter(line);
    const int old = MarkedLine;
    MarkedLine = line;
    MarkColor = color;
    if (old != 0 && old != line)
        Edit->RepaintLine(old);
    Edit->TakeFocus();
    Edit->SetCaretXY({1, line});
    Edit->RepaintLine(line);
}

// MarkedLine is cleared before the repaint, because the line colour query reads it and would
// colour the line again.
void TEditor::unmark()
{
    if (MarkedLine == 0)
        return;
    const int old = MarkedLine;
    MarkedLine = 0;
    Edit->RepaintLine(old);
}

void TEditor::ShowStatus()
{
    const TextPosition caret = Edit->CaretXY();
    emit statusPanelChanged(StatusPanel::Caret,
                            QStringLiteral(" Ln <b>%1</b> of %2, Col <b>%3</b>")
                                .arg(caret.line)
                                .arg(std::max(caret.line, Edit->TextLineCount()))
                                .arg(caret.column));
    emit statusPanelChanged(StatusPanel::InsertMode,
                            Edit->InsertMode()
                                ? QStringLiteral(" INS")
                                : QStringLiteral("<FONT color=\"clRed\"><b>OVR</b>"));
}

void TEditor::ClearHints()
{
    HintList.reset();
    HintStack.clear();
}

} // namespace Quilor
