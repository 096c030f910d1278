/*
 * Runs a completion session for one editor at a time, from opening the list to replacing the word.
 * Opening records the editor and the start of the word at the caret; Follow then compares the text
 * from that start to the caret with the list's prefix. Key decides which keys the list takes and
 * which go on to the control. The session ends in Close, whether an entry was accepted, the caret
 * left the word or nothing matches any more.
 */
#include "insight/ui/editorcompletion.h"

#include "editor/ui/editor.h"
#include "insight/completion.h"
#include "insight/ui/completionpopup.h"
#include "shell/ui/scaling.h"

#include <QKeyEvent>

namespace Quilor {

namespace {

// The word from its start up to the caret, or none when the caret has left it.
std::optional<QString> typedWord(const EditControl &edit, TextPosition start)
{
    // Columns count from 1 and the string from 0: a word starting at column 5 with the caret at
    // column 8 is mid(4, 3). Asking for the word start again catches a separator typed in between.
    const TextPosition caret = edit.CaretXY();
    if (caret.line != start.line || caret.column < start.column || edit.WordStart(caret) != start)
        return std::nullopt;
    return edit.Line(caret.line).mid(start.column - 1, caret.column - start.column);
}

} // namespace

EditorCompletion::EditorCompletion(CompletionPopup &popup, QObject *parent)
    : QObject(parent), m_popup(popup)
{
    connect(&m_popup, &CompletionPopup::chosen, this, &EditorCompletion::Accept);
}

bool EditorCompletion::IsOpen() const
{
    return m_popup.isVisible() && m_editor;
}

void EditorCompletion::Open(TEditor &editor)
{
    open(editor, true);
}

void EditorCompletion::OpenAfterTrigger(TEditor &editor)
{
    const EditControl &edit = *editor.Edit;
    const TextPosition caret = edit.CaretXY();
    const QString line = edit.Line(caret.line);
    // The caret stands after the trigger: in "a." it is at column 3, the dot is at index 1, which
    // is column 2, and the text before it is "a".
    if (caret.column < 2 || caret.column - 1 > line.size() ||
        line[caret.column - 2] != kCompletionTrigger)
        return;
    const TextPosition dot{caret.column - 1, caret.line};
    if (!IsMemberAccessBefore(QStringView(line).left(dot.column - 1)) ||
        edit.InCommentOrLiteral(dot))
        return;
    open(editor, false);
}

void EditorCompletion::open(TEditor &editor, bool asked)
{
    EditControl &edit = *editor.Edit;
    if (!editor.InProject || edit.ReadOnly())
        return;
    m_popup.SetEntries(m_parser ? CompletionEntries(*m_parser) : QList<CompletionEntry>());
    const TextPosition caret = edit.CaretXY();
    m_wordStart = edit.WordStart(caret);
    m_editor = &editor;
    m_chosen = asked;
    m_popup.SetPrefix(typedWord(edit, m_wordStart).value_or(QString()));
    if (m_popup.ShownCount() == 0) {
        Close();
        return;
    }

    QWidget *host = m_popup.parentWidget();
    const QPoint lineTop = edit.TextArea()->mapTo(host, edit.PositionToPixel(m_wordStart));
    // A pixel or two of room, so that the list covers no underscore or descender of the line.
    const int gap = Scaled(2, host);
    m_popup.ShowAt(lineTop + QPoint(0, edit.LineHeight() + gap), lineTop.y() - gap);
}

void EditorCompletion::Close()
{
    m_popup.hide();
    m_editor = nullptr;
}

bool EditorCompletion::Key(TEditor &editor, const QKeyEvent &key)
{
    if (!IsOpen() || m_editor != &editor)
        return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // After a trigger, with nothing typed or moved to, Enter closes the list and returns
        // false, so the control still breaks the line.
        if (!m_chosen && m_popup.Matcher().Prefix().isEmpty()) {
            Close();
            return false;
        }
        Accept();
        return true;
    case Qt::Key_Tab:
        Accept();
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        break;
    }
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (m_popup.MoveCurrent(key.key())) {
        m_chosen = true;
        return true;
    }
    const QString text = key.text();
    if (text.size() == 1 && EndsCompletionToken(text[0]))
        Close();
    return false;
}

void EditorCompletion::Follow(TEditor &editor)
{
    if (!IsOpen() || m_editor != &editor)
        return;
    const std::optional<QString> word = typedWord(*editor.Edit, m_wordStart);
    if (!word) {
        Close();
        return;
    }
    // Setting the prefix makes the first row current, so an unchanged word is skipped; otherwise a
    // mere status change would undo the user's move in the list.
    if (*word != m_popup.Matcher().Prefix())
        m_popup.SetPrefix(*word);
    if (m_popup.ShownCount() == 0)
        Close();
}

void EditorCompletion::Accept()
{
    if (!IsOpen())
        return;
    // The name, the control and the caret are read before Close, which clears m_editor. Closing
    // comes before the replacement so that the signals it sets off find no open list to follow.
    const std::optional<QString> name = m_popup.CurrentInsertText();
    EditControl &edit = *m_editor->Edit;
    const TextPosition caret = edit.CaretXY();
    Close();
    if (name)
        edit.ReplaceRange(m_wordStart, caret, *name);
}

} // namespace Quilor
