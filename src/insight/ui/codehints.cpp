#include "insight/ui/codehints.h"

#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "insight/codehint.h"
#include "insight/statementsource.h"
#include "insight/ui/codehintbox.h"
#include "shell/ui/scaling.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>

namespace Quilor {

namespace {

// The X11 key symbol of Ctrl+Pause, which Qt passes on as no key (0) with this native code.
constexpr quint32 kX11BreakKeySym = 0xff6b;

bool isClosingKey(const QKeyEvent &event)
{
    // Ctrl+Break (Cancel): a Cancel key, or Pause with Ctrl, as the platform reports it.
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    switch (event.key()) {
    case 0:
        return event.nativeVirtualKey() == kX11BreakKeySym;
    case Qt::Key_Pause:
        return ctrl;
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

// Whether the `(` of the level still stands at the offset it was typed at.
bool callStands(const EditControl &edit, const TchList &level)
{
    const TextPosition at = edit.OffsetToPosition(level.OpenOffset);
    const QString line = edit.Line(at.line);
    return edit.PositionToOffset(at) == level.OpenOffset && at.column <= line.size() &&
           line[at.column - 1] == u'(';
}

// Drops the levels whose call is gone; an outer call that is gone takes the inner ones with it,
// and the innermost call left becomes the level on show. True when the level on show changed.
bool dropGoneCalls(TEditor &editor)
{
    const EditControl &edit = *editor.Edit;
    auto &stack = editor.HintStack;
    const auto gone = std::find_if(stack.begin(), stack.end(),
                                   [&](const auto &level) { return !callStands(edit, *level); });
    if (gone != stack.end())
        stack.erase(gone, stack.end());
    else if (!editor.HintList || callStands(edit, *editor.HintList))
        return false;
    editor.HintList.reset();
    if (!stack.empty()) {
        editor.HintList = std::move(stack.back());
        stack.pop_back();
    }
    return true;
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
            m_box.SetHintHtml(HintHtml(*editor.HintList));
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
    // Only a level on show has a place to come back to; one without text (a name that is no
    // function) is simply replaced.
    if (Showing(editor) && editor.HintList && !editor.HintList->ItemsHtml.isEmpty())
        editor.HintStack.push_back(std::move(editor.HintList));
    editor.HintList = std::make_unique<TchList>(
        OpenHint(match->TypeText, match->Name, match->Args, caretOffset(edit)));
    if (editor.HintList->ItemsHtml.isEmpty())
        return;
    show(editor);
}

void CodeHints::KeyDown(TEditor &editor, const QKeyEvent &key)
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
    const TextPosition before{caret.column - 1, caret.line};
    const QString line = edit.Line(caret.line);
    if (before.column > line.size() || !QStringView(u"()[]{}<>").contains(line[before.column - 1]))
        return;
    const TextPosition partner = edit.MatchingBracket(before);
    if (partner.line == 0 || edit.PositionToOffset(partner) != editor.HintList->OpenOffset)
        return;
    if (editor.HintStack.empty()) {
        editor.HintList.reset();
        hideBox();
        return;
    }
    editor.HintList = std::move(editor.HintStack.back());
    editor.HintStack.pop_back();
    m_box.SetHintHtml(HintHtml(*editor.HintList));
}

void CodeHints::TextChanged(TEditor &editor)
{
    if (!Showing(editor) || !dropGoneCalls(editor))
        return;
    if (editor.HintList)
        m_box.SetHintHtml(HintHtml(*editor.HintList));
    else
        hideBox();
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
    m_box.SetHintHtml(HintHtml(*editor.HintList));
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
