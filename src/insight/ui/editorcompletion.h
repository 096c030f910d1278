#pragma once

#include "editor/ui/editcontrol.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace Quilor {

class CompletionPopup;
class TCppParser;
class TEditor;

// Completion in the editors: fills the list from every statement of the parser and opens it
// below the caret line, narrows it as the word is typed, and puts the chosen name in place of
// the word. Only writable editors of project files get a list.
class EditorCompletion : public QObject
{
    Q_OBJECT

public:
    explicit EditorCompletion(CompletionPopup &popup, QObject *parent = nullptr);

    // The parser whose statements are listed; none gives an empty list.
    void SetParser(const TCppParser *parser) { m_parser = parser; }

    // Ctrl+Space: fills the list and opens it at the caret.
    void Open(TEditor &editor);
    // The trigger character has just been typed: opens the list as Open does when the dot is a
    // member access in code (not in a comment, a literal or after a number).
    void OpenAfterTrigger(TEditor &editor);
    bool IsOpen() const;
    void Close();
    // A key pressed in the editor while the list is open: true when the list took it.
    bool Key(TEditor &editor, const QKeyEvent &key);
    // The text or the caret changed: the list follows the word, or closes when the caret left it.
    void Follow(TEditor &editor);
    // Puts the current entry's name in place of the word typed so far and closes the list.
    void Accept();

private:
    void open(TEditor &editor, bool asked);

    CompletionPopup &m_popup;
    const TCppParser *m_parser = nullptr;
    QPointer<TEditor> m_editor; // the editor the open list belongs to
    TextPosition m_wordStart;
    // Enter takes an entry only when the user asked for the list or has chosen in it (moved or
    // narrowed); otherwise it breaks the line, as it would without the list.
    bool m_chosen = false;
};

} // namespace Quilor
