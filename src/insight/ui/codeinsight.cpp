/*
 * Feeds editor events to the code hints and the completion list. Attach installs one event filter
 * on the editor's text widgets and connects its signals. Keys and mouse presses then reach
 * eventFilter before the control acts on them, while caret and text changes arrive afterwards
 * through the signals. The list and the hints share no state here; both are simply told about the
 * same editor.
 */
#include "insight/ui/codeinsight.h"

#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "insight/completion.h"
#include "insight/ui/codehintbox.h"
#include "insight/ui/codehints.h"
#include "insight/ui/completionpopup.h"
#include "insight/ui/editorcompletion.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>

namespace Quilor {

CodeInsight::CodeInsight(QWidget *hintPanel, QWidget *listHost, QObject *parent)
    : QObject(parent), m_box(new CodeHintBox(hintPanel)), m_popup(new CompletionPopup(listHost)),
      m_hints(std::make_unique<CodeHints>(*m_box)),
      m_completion(new EditorCompletion(*m_popup, this))
{}

// Defaulted here because the unique_ptr needs the complete CodeHints type, which the header only
// declares.
CodeInsight::~CodeInsight() = default;

void CodeInsight::SetParser(const TCppParser *parser)
{
    m_hints->SetParser(parser);
    m_completion->SetParser(parser);
}

bool CodeInsight::CompletionOpen() const
{
    return m_completion->IsOpen();
}

void CodeInsight::Attach(TEditor *editor)
{
    QWidget *text = editor->Edit->TextArea();
    QObject *targets[] = {text, nullptr};
    if (auto *area = qobject_cast<QAbstractScrollArea *>(text))
        targets[1] = area->viewport();
    // Qt delivers keys to the scroll area but mouse presses to its viewport, so both are watched
    // and both map to the same editor.
    for (QObject *target : targets) {
        if (!target)
            continue;
        m_editors.insert(target, editor);
        target->installEventFilter(this);
        connect(target, &QObject::destroyed, this, [this, target] { m_editors.remove(target); });
    }
    const auto follow = [this, editor] {
        m_completion->Follow(*editor);
        m_hints->CaretMoved(*editor);
    };
    connect(editor->Edit, &EditControl::statusChanged, this, follow);
    connect(editor->Edit, &EditControl::textChanged, this, [this, editor] {
        m_completion->Follow(*editor);
        m_hints->TextChanged(*editor);
    });
    // QPointers to the editor are already null when destroyed is emitted, so a missing owner or a
    // list that no longer counts as open covers the editor that has just gone.
    connect(editor, &QObject::destroyed, this, [this] {
        // The editor took its hint levels with it; its box and list go too.
        if (!m_hints->Owner())
            m_box->Clear();
        if (!m_completion->IsOpen())
            m_completion->Close();
    });
}

void CodeInsight::ClearHints(TEditor *editor)
{
    if (editor)
        m_hints->CloseAll(*editor);
    m_box->Clear();
}

void CodeInsight::EditorChanged()
{
    m_completion->Close();
    if (TEditor *owner = m_hints->Owner())
        m_hints->CloseAll(*owner);
    m_box->Clear();
}

TEditor *CodeInsight::editorOf(QObject *watched) const
{
    return m_editors.value(watched);
}

bool CodeInsight::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Only the text area's own key events count; the viewport is in the map too.
        if (TEditor *editor = editorOf(watched); editor && watched == editor->Edit->TextArea())
            return keyPressed(*editor, *static_cast<QKeyEvent *>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (TEditor *editor = editorOf(watched)) {
            m_completion->Close();
            m_hints->MousePress(*editor);
        }
        break;
    case QEvent::FocusOut:
        if (editorOf(watched) &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            m_completion->Close();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool CodeInsight::keyPressed(TEditor &editor, const QKeyEvent &key)
{
    if (m_completion->Key(editor, key))
        return true;
    // An open list lets Ctrl combinations through, so Ctrl+Space also fills and opens it afresh.
    if (key.key() == Qt::Key_Space && (key.modifiers() & Qt::ControlModifier)) {
        m_completion->Open(editor);
        return true;
    }
    m_hints->KeyDown(editor, key);
    const QString text = key.text();
    if (text.size() != 1)
        return false;
    m_hints->KeyPress(editor, text[0]);
    // The filter runs before the control inserts the character, so the opening is queued. The
    // QPointer covers an editor deleted before the queued call runs.
    if (text[0] == kCompletionTrigger) {
        // Once the character is in, the list opens after it.
        QPointer<TEditor> typedIn = &editor;
        QMetaObject::invokeMethod(
            this,
            [this, typedIn] {
                if (typedIn)
                    m_completion->OpenAfterTrigger(*typedIn);
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace Quilor
