#include "editor/ui/editbehaviour.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QCursor>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>

namespace Quilor {

namespace {

using Sci = QsciScintillaBase;

// The first-non-blank Home commands and their plain counterparts.
constexpr std::pair<int, int> kPlainHome[] = {
    {Sci::SCI_VCHOME, Sci::SCI_HOME},
    {Sci::SCI_VCHOMEEXTEND, Sci::SCI_HOMEEXTEND},
    {Sci::SCI_VCHOMERECTEXTEND, Sci::SCI_HOMERECTEXTEND},
    {Sci::SCI_VCHOMEWRAP, Sci::SCI_HOMEWRAP},
    {Sci::SCI_VCHOMEWRAPEXTEND, Sci::SCI_HOMEWRAPEXTEND},
};

struct PageCommand
{
    int page;
    int line; // the one-line move of the same kind
    int direction;
};
constexpr PageCommand kPageCommands[] = {
    {Sci::SCI_PAGEUP, Sci::SCI_LINEUP, -1},
    {Sci::SCI_PAGEUPEXTEND, Sci::SCI_LINEUPEXTEND, -1},
    {Sci::SCI_PAGEUPRECTEXTEND, Sci::SCI_LINEUPRECTEXTEND, -1},
    {Sci::SCI_PAGEDOWN, Sci::SCI_LINEDOWN, 1},
    {Sci::SCI_PAGEDOWNEXTEND, Sci::SCI_LINEDOWNEXTEND, 1},
    {Sci::SCI_PAGEDOWNRECTEXTEND, Sci::SCI_LINEDOWNRECTEXTEND, 1},
};

// Commands whose consecutive uses the control merges into one undo step.
bool mergesIntoUndoStep(int command)
{
    return command == Sci::SCI_DELETEBACK || command == Sci::SCI_DELETEBACKNOTLINE ||
           command == Sci::SCI_CLEAR || command == Sci::SCI_NEWLINE || command == Sci::SCI_TAB;
}

} // namespace

EditBehaviour::EditBehaviour(QsciScintilla *sci)
    : QObject(sci), m_sci(sci), m_viewport(sci->viewport())
{
    sci->installEventFilter(this);
    m_viewport->installEventFilter(this);
    QScrollBar *bar = sci->verticalScrollBar();
    connect(bar, &QScrollBar::sliderMoved, this, &EditBehaviour::showScrollHint);
    connect(bar, &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });
}

bool EditBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sci && event->type() == QEvent::KeyPress)
        return keyPress(static_cast<const QKeyEvent *>(event));
    if (watched != m_viewport || !m_switches.dropFiles)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        const QStringList paths = droppedFiles(event);
        if (paths.isEmpty())
            return false;
        static_cast<QDropEvent *>(event)->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            emit filesDropped(paths);
        return true;
    }
    default:
        return false;
    }
}

bool EditBehaviour::keyPress(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                 Qt::AltModifier | Qt::MetaModifier);
    // The keypad's Enter does what Return does, though only Return is bound.
    const int key = event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
    const QsciCommand *bound = m_sci->standardCommands()->boundTo(key | int(modifiers));
    const int command = bound ? int(bound->command()) : 0;
    const auto send = [this](unsigned message, unsigned long w = 0, long l = 0) {
        return m_sci->SendScintilla(message, w, l);
    };

    if (!m_switches.groupUndo) {
        const bool typing = !event->text().isEmpty() && event->text().front().isPrint();
        if (typing || mergesIntoUndoStep(command)) {
            // An empty undo group ends the step the next change would otherwise join.
            send(Sci::SCI_BEGINUNDOACTION);
            send(Sci::SCI_ENDUNDOACTION);
        }
    }
    if (command == 0)
        return false;

    if (!m_switches.enhanceHome) {
        for (const auto &[enhanced, plain] : kPlainHome) {
            if (command == enhanced) {
                send(plain);
                return true;
            }
        }
    }
    // Without either page option a page move keeps one line, as the control does by itself.
    if (m_switches.halfPageScroll || !m_switches.scrollByOneLess) {
        for (const PageCommand &p : kPageCommands) {
            if (command == p.page) {
                pageMove(command);
                return true;
            }
        }
    }
    if (command == Sci::SCI_TAB || command == Sci::SCI_BACKTAB) {
        const bool block = send(Sci::SCI_LINEFROMPOSITION, send(Sci::SCI_GETANCHOR)) !=
                           send(Sci::SCI_LINEFROMPOSITION, send(Sci::SCI_GETCURRENTPOS));
        if (block && !m_switches.tabIndent) {
            // The block stays as it is on Shift+Tab; Tab types over it like any character.
            if (command == Sci::SCI_TAB) {
                send(Sci::SCI_BEGINUNDOACTION);
                m_sci->SendScintilla(Sci::SCI_REPLACESEL, 0UL, "");
                if (!(m_switches.smartTabs && smartTab()))
                    send(Sci::SCI_TAB);
                send(Sci::SCI_ENDUNDOACTION);
            }
            return true;
        }
        if (command == Sci::SCI_TAB && !block)
            return (m_switches.smartTabs && smartTab()) || spacesTab();
    }
    if (command == Sci::SCI_NEWLINE && m_switches.autoIndent)
        return newLine();
    return false;
}

void EditBehaviour::pageMove(int command)
{
    const PageCommand *p = std::find_if(std::begin(kPageCommands), std::end(kPageCommands),
                                        [&](const PageCommand &c) { return c.page == command; });
    const int screen = int(m_sci->SendScintilla(Sci::SCI_LINESONSCREEN));
    const int lines = std::max(1, m_switches.halfPageScroll ? screen / 2 : screen);
    // The view moves as far as the caret, so the caret keeps its place on the screen. Line moves
    // keep the caret's column; the view is set after them, as each keeps the caret in view.
    const int top = m_sci->firstVisibleLine();
    for (int i = 0; i < lines; ++i)
        m_sci->SendScintilla(p->line);
    m_sci->setFirstVisibleLine(std::max(0, top + p->direction * lines));
}

// Blanks up to the next word start of the nearest line above that reaches past the caret; false
// when there is none, and Tab does what it does without the option.
bool EditBehaviour::smartTab()
{
    const auto send = [this](unsigned message, unsigned long w = 0, long l = 0) {
        return long(m_sci->SendScintilla(message, w, l));
    };
    if (!send(Sci::SCI_GETSELECTIONEMPTY))
        return false;
    const long pos = send(Sci::SCI_GETCURRENTPOS);
    const long line = send(Sci::SCI_LINEFROMPOSITION, pos);
    const long column = send(Sci::SCI_GETCOLUMN, pos);
    for (long above = line - 1; above >= 0; --above) {
        const long end = send(Sci::SCI_GETLINEENDPOSITION, above);
        if (send(Sci::SCI_GETCOLUMN, end) <= column)
            continue;
        const auto blank = [&](long at) {
            const char c = char(send(Sci::SCI_GETCHARAT, at));
            return c == ' ' || c == '\t';
        };
        long at = send(Sci::SCI_FINDCOLUMN, above, column);
        while (at < end && !blank(at))
            at = send(Sci::SCI_POSITIONAFTER, at);
        while (at < end && blank(at))
            at = send(Sci::SCI_POSITIONAFTER, at);
        const long target = send(Sci::SCI_GETCOLUMN, at);
        if (at >= end || target <= column)
            return false;
        const QByteArray blanks(int(target - column), ' ');
        m_sci->SendScintilla(Sci::SCI_REPLACESEL, 0UL, blanks.constData());
        return true;
    }
    return false;
}

// The line break, then the blanks the line starts with, exactly as they are, and one level more
// after a "{". False where the control's own line break must do (several or rectangular
// selections).
bool EditBehaviour::newLine()
{
    const auto send = [this](unsigned message, unsigned long w = 0, long l = 0) {
        return long(m_sci->SendScintilla(message, w, l));
    };
    if (send(Sci::SCI_GETSELECTIONS) != 1 || send(Sci::SCI_SELECTIONISRECTANGLE))
        return false;
    const long start = send(Sci::SCI_GETSELECTIONSTART);
    const long lineStart = send(Sci::SCI_POSITIONFROMLINE, send(Sci::SCI_LINEFROMPOSITION, start));
    const QString before = m_sci->text(int(lineStart), int(start));
    qsizetype blanks = 0;
    while (blanks < before.size() && (before[blanks] == u' ' || before[blanks] == u'\t'))
        ++blanks;
    QString indent = before.left(blanks);
    if (before.trimmed().endsWith(u'{')) {
        const long width = send(Sci::SCI_GETINDENT);
        indent += send(Sci::SCI_GETUSETABS)
                      ? QStringLiteral("\t")
                      : QString(width > 0 ? width : send(Sci::SCI_GETTABWIDTH), u' ');
    }
    send(Sci::SCI_BEGINUNDOACTION);
    send(Sci::SCI_NEWLINE);
    if (!indent.isEmpty())
        m_sci->SendScintilla(Sci::SCI_REPLACESEL, 0UL, indent.toUtf8().constData());
    send(Sci::SCI_ENDUNDOACTION);
    return true;
}

// With spaces for indentation and a width of its own, Tab goes to the next multiple of that
// width anywhere on the line, not only within the indentation; false when the control's own Tab
// does the same.
bool EditBehaviour::spacesTab()
{
    const auto send = [this](unsigned message, unsigned long w = 0, long l = 0) {
        return long(m_sci->SendScintilla(message, w, l));
    };
    const long width = send(Sci::SCI_GETINDENT);
    if (send(Sci::SCI_GETUSETABS) || width <= 0 || !send(Sci::SCI_GETSELECTIONEMPTY) ||
        send(Sci::SCI_GETSELECTIONS) != 1)
        return false;
    const long column = send(Sci::SCI_GETCOLUMN, send(Sci::SCI_GETCURRENTPOS));
    const QByteArray spaces(int(width - column % width), ' ');
    m_sci->SendScintilla(Sci::SCI_REPLACESEL, 0UL, spaces.constData());
    return true;
}

QStringList EditBehaviour::droppedFiles(const QEvent *event) const
{
    const QMimeData *mime = static_cast<const QDropEvent *>(event)->mimeData();
    if (!mime || !mime->hasUrls())
        return {};
    QStringList paths;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

void EditBehaviour::showScrollHint(int value)
{
    if (!m_switches.scrollHint)
        return;
    // The scroll bar counts display lines from 0.
    QToolTip::showText(QCursor::pos(), QStringLiteral("Top Line: %1").arg(value + 1),
                       m_sci->verticalScrollBar());
}

} // namespace Quilor
