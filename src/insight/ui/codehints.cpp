/*
 * Drives the hint box from what happens in an editor. KeyPress opens a level or steps to the next
 * argument, CaretMoved keeps the box at the caret and ends a level at its closing bracket, and
 * KeyDown, MousePress and CloseAll take the hint away. HintList is the current level and HintStack
 * holds the calls around it; m_owner names the editor the box belongs to, so other editors' events
 * leave it alone.
 */
#include "insight/ui/codehints.h"

#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "insight/codehint.h"
#include "insight/statementsource.h"
#include "insight/ui/codehintbox.h"
#include "shell/ui/scaling.h"

#include <QFontMetrics>

namespace Quilor {

namespace {

bool isClosingKey(int key)
{
    switch (key) {
    case Qt::Key_Cancel:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

int caretOffset(const EditControl &edit)
{
    return edit.PositionToOffset(edit.CaretXY());
}

} // namespace

bool CodeHints::Showing(const TEditor &editor) const
{
    return m_box.isVisible() && m_owner == &editor;
}

void CodeHints::KeyPress(TEditor &editor, QChar typed)
{
    EditControl &edit = *editor.Edit;
    if (typed == u',') {
        if (Showing(editor) && editor.HintList && StepHint(*editor.HintList))
            m_box.SetHintHtml(HintText(*editor.HintList));
        return;
    }
    if (typed != u'(' || !m_parser)
        return;
    const QString word = edit.WordAt(edit.CaretXY());
    if (word.isEmpty())
        return;
    const std::optional<StatementTexts> match = FirstStatementNamed(*m_parser, word);
    if (!match)
        return;
    // The outer call is put aside first; CaretMoved brings it back when the inner one closes.
    if (editor.HintList)
        editor.HintStack.push_back(std::move(editor.HintList));
    // The `(` is not in the text yet, so the caret offset is where it will stand. CaretMoved
    // recognises the closing bracket by this offset.
    editor.HintList = std::make_unique<TchList>(
        OpenHint(match->TypeText, match->Name, match->Args, caretOffset(edit)));
    // The empty level is kept: if the box is showing an outer call, the bracket that closes this
    // one then ends this level and not the outer one.
    if (editor.HintList->Items.isEmpty())
        return;
    show(editor);
}

void CodeHints::KeyDown(TEditor &editor, int key)
{
    if (Showing(editor) && isClosingKey(key))
        CloseAll(editor);
}

void CodeHints::MousePress(TEditor &editor)
{
    if (!Showing(editor))
        return;
    editor.HintList.reset();
    hideBox();
}

void CodeHints::CaretMoved(TEditor &editor)
{
    if (!Showing(editor))
        return;
    place(editor);
    const EditControl &edit = *editor.Edit;
    const TextPosition caret = edit.CaretXY();
    if (caret.column <= 1 || !editor.HintList)
        return;
    // Columns count from 1 and the string from 0. In `f(a)` with the caret at column 5, `before`
    // is column 4 and the character is line[3], the `)`.
    const TextPosition before{caret.column - 1, caret.line};
    const QString line = edit.Line(caret.line);
    if (before.column > line.size() || !QStringView(u"()[]{}<>").contains(line[before.column - 1]))
        return;
    const TextPosition partner = edit.MatchingBracket(before);
    // Only the partner of this level's own opening bracket ends it; in `f(a[1])` the `]` leads to
    // the `[` and changes nothing.
    if (partner.line == 0 || edit.PositionToOffset(partner) != editor.HintList->OpenOffset)
        return;
    if (editor.HintStack.empty()) {
        editor.HintList.reset();
        hideBox();
        return;
    }
    editor.HintList = std::move(editor.HintStack.back());
    editor.HintStack.pop_back();
    m_box.SetHintHtml(HintText(*editor.HintList));
}

void CodeHints::CloseAll(TEditor &editor)
{
    editor.ClearHints();
    // A box that shows another editor's hint stays up.
    if (m_owner == &editor || !m_owner)
        hideBox();
}

void CodeHints::show(TEditor &editor)
{
    m_owner = &editor;
    m_box.SetHintHtml(HintText(*editor.HintList));
    place(editor);
    m_box.show();
}

void CodeHints::place(TEditor &editor)
{
    // Two columns right of the caret, just below its line; the box never covers that line.
    const EditControl &edit = *editor.Edit;
    QWidget *panel = m_box.parentWidget();
    const QPoint caret = edit.PositionToPixel(edit.CaretXY());
    const int twoColumns = 2 * QFontMetrics(edit.TextFont()).horizontalAdvance(u' ');
    // mapTo needs the panel to be an ancestor of the text area.
    const QPoint lineTop = edit.TextArea()->mapTo(panel, caret);
    const int gap = Scaled(2, panel);
    // With the line's top at 100, a line height of 16 and a gap of 2, the box starts at 118, or
    // ends at 98 when it has to go above.
    m_box.PlaceAt(lineTop + QPoint(twoColumns, edit.LineHeight() + gap), lineTop.y() - gap);
}

void CodeHints::hideBox()
{
    m_box.Clear();
    m_owner = nullptr;
}

} // namespace Quilor
