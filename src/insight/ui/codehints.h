#pragma once

#include <QPointer>

class QKeyEvent;

namespace Quilor {

class CodeHintBox;
class TCppParser;
class TEditor;

// The parameter hints of the editors: opens a level on `(` after a known function name, moves
// the bold on `,`, stacks nested calls, goes back to the outer call on the bracket that closes
// the inner one, and closes on the closing keys and on a mouse press. The levels live in the
// editor (HintList, HintStack); the one box shows the top level of the editor that owns it.
class CodeHints
{
public:
    explicit CodeHints(CodeHintBox &box) : m_box(box) {}

    // The parser whose statements are looked up; none gives no hints.
    void SetParser(const TCppParser *parser) { m_parser = parser; }

    // A character typed, before it goes into the text.
    void KeyPress(TEditor &editor, QChar typed);
    // A key pressed, before the control handles it.
    void KeyDown(TEditor &editor, const QKeyEvent &key);
    void MousePress(TEditor &editor);
    // The caret moved.
    void CaretMoved(TEditor &editor);
    // The text changed: levels whose call is gone (its bracket deleted or moved) close.
    void TextChanged(TEditor &editor);
    // Drops every level of the editor and empties and hides the box.
    void CloseAll(TEditor &editor);
    // Whether the box is on show for this editor.
    bool Showing(const TEditor &editor) const;
    // The editor whose hint the box shows; none when it is hidden or that editor has gone.
    TEditor *Owner() const { return m_owner; }

private:
    void show(TEditor &editor);
    void place(TEditor &editor);
    void hideBox();

    CodeHintBox &m_box;
    const TCppParser *m_parser = nullptr;
    QPointer<TEditor> m_owner; // the editor whose hint the box shows
};

} // namespace Quilor
