#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QKeyEvent;

namespace Quilor {

class CodeHintBox;
class CodeHints;
class CompletionPopup;
class EditorCompletion;
class TCppParser;
class TEditor;

// The code hints and the completion list of the main window's editors. It takes each editor's
// keys, mouse presses and caret moves before the editing control handles them: an open list
// gets its keys first, then Ctrl+Space, the hints' closing keys, and the `(`, `,` and `.` that
// open and step them.
class CodeInsight : public QObject
{
    Q_OBJECT

public:
    // The hint box goes over the editor area of `hintPanel` (the editor page control), the
    // completion list into `listHost` (the main window).
    CodeInsight(QWidget *hintPanel, QWidget *listHost, QObject *parent = nullptr);
    ~CodeInsight() override;

    // The parser whose statements the hints and the list show; none shows nothing.
    void SetParser(const TCppParser *parser);
    // Routes the editor's events here for as long as it lives.
    void Attach(TEditor *editor);
    // Drops the editor's hints and empties and hides the box (a jump elsewhere).
    void ClearHints(TEditor *editor);
    // Another tab came forward: the box and the list of the one before go.
    void EditorChanged();

    CodeHintBox &HintBox() const { return *m_box; }
    CompletionPopup &Popup() const { return *m_popup; }
    bool CompletionOpen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TEditor *editorOf(QObject *watched) const;
    bool keyPressed(TEditor &editor, const QKeyEvent &key);

    CodeHintBox *m_box;
    CompletionPopup *m_popup;
    std::unique_ptr<CodeHints> m_hints;
    EditorCompletion *m_completion;
    // The text area and its viewport of each attached editor.
    QHash<QObject *, QPointer<TEditor>> m_editors;
};

} // namespace Quilor
