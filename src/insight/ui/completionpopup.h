#pragma once

#include "insight/completion.h"

#include <QFrame>
#include <QPoint>

#include <optional>

class QListView;

namespace Quilor {

class CompletionModel;

// The completion list: a frame with a list of entries, each drawn from its display text's runs
// (type, name and arguments in their own colours and weights). It lives inside a host widget
// (the main window), takes no focus, and is driven by whoever owns the editor: the editor keeps
// the keyboard and hands the list's keys here.
class CompletionPopup : public QFrame
{
    Q_OBJECT

public:
    explicit CompletionPopup(QWidget *host);
    ~CompletionPopup() override;

    // Fills the list anew; every entry is shown until a prefix narrows it.
    void SetEntries(QList<CompletionEntry> entries);
    const CompletionMatcher &Matcher() const { return m_matcher; }
    // Narrows the list to the prefix; the first entry becomes the current one.
    void SetPrefix(const QString &prefix);
    int ShownCount() const;

    // Shows the list with its top-left corner at `below` (in the host), or above the line
    // (`lineTop`) when the host has no room below it.
    void ShowAt(QPoint below, int lineTop);
    // Up, Down, Page Up or Page Down move the current entry; false for any other key.
    bool MoveCurrent(int key);
    // The text to insert for the current entry; none when nothing is shown.
    std::optional<QString> CurrentInsertText() const;
    int CurrentRow() const;

    QListView *View() const { return m_view; }

signals:
    // An entry was double-clicked: insert it.
    void chosen();

private:
    int rowHeight() const;
    void sizeToEntries();
    void placeForEntries();

    CompletionMatcher m_matcher;
    CompletionModel *m_model;
    QListView *m_view;
    QPoint m_below; // the top left when the list fits below the caret's line
    int m_lineTop = 0;
};

} // namespace Quilor
