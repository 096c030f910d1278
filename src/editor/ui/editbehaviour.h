#pragma once

#include <QObject>
#include <QStringList>

class QKeyEvent;
class QsciScintilla;

namespace Quilor {

// The editor options that the editing control has no switch for, done on its key, drop and
// scroll-bar events. With the default switches the control behaves as it does on its own.
class EditBehaviour : public QObject
{
    Q_OBJECT

public:
    struct Switches
    {
        bool autoIndent = true;  // a new line starts with the blanks the line before starts with
        bool groupUndo = true;   // typed characters undo together
        bool enhanceHome = true; // Home goes to the first non-blank character first
        bool halfPageScroll = false;
        bool scrollByOneLess = true; // page keys keep one line of the old page in view
        bool smartTabs = false;      // Tab goes to the next word start of the line above
        bool tabIndent = true;       // Tab and Shift+Tab indent and unindent a selected block
        bool dropFiles = false;      // files dropped on the text are handed on, not inserted
        bool scrollHint = false;     // dragging the scroll bar shows the top line's number
    };

    // Watches `sci`; install before any filter that must see keys first.
    explicit EditBehaviour(QsciScintilla *sci);

    void setSwitches(const Switches &switches) { m_switches = switches; }
    const Switches &switches() const { return m_switches; }

signals:
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPress(const QKeyEvent *event);
    void pageMove(int command);
    bool smartTab();
    bool newLine();
    bool spacesTab();
    QStringList droppedFiles(const QEvent *event) const;
    void showScrollHint(int value);

    QsciScintilla *m_sci;
    // Kept: events still arrive while the control is being destroyed, when it can no longer
    // be asked for its viewport.
    QWidget *m_viewport;
    Switches m_switches;
};

} // namespace Quilor
