#pragma once

#include <QLabel>

namespace Quilor {

// The code-hint box: a rich-text line in tool-tip colours over the editor area. It never takes
// the focus and lets mouse presses through to the text beneath, so typing goes on in the editor.
class CodeHintBox : public QLabel
{
    Q_OBJECT

public:
    // The box is placed within `panel`, over the editor area (not in a splitter, which would take
    // it as a pane).
    explicit CodeHintBox(QWidget *panel);

    // Shows the program's HTML (made safe and converted by the HTML helper), the box sized to it.
    void SetHintHtml(const QString &html);
    // The HTML last given, empty after Clear.
    const QString &HintHtml() const { return m_html; }
    // Empties the box and hides it.
    void Clear();
    // Puts the box's top-left corner at `below` (in the panel), moved left and above the caret
    // line (`lineTop` in the panel) where the panel would cut it off.
    void PlaceAt(QPoint below, int lineTop);

private:
    QString m_html;
};

} // namespace Quilor
