/*
 * Gives a Scintilla log view a context menu of its own and ties column mode to select-all. The
 * constructor builds the entries and sets one event filter on both the log and its viewport; the
 * filter turns context-menu events into the popup and Ctrl+A into SelectAll. The checked state of
 * the column mode entry stands for the mode: toggling it drives the icon and the ColumnSelection
 * helper, and ColumnMode and SelectAll read it back.
 */
#include "builder/ui/logpopupmenu.h"

#include "editor/ui/columnselection.h"
#include "shell/atomicfile.h"
#include "shell/pictures.h"
#include "shell/ui/asker.h"
#include "shell/ui/pictureicons.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace Quilor {

LogPopupMenu::LogPopupMenu(QsciScintilla &log)
    : QObject(&log), m_log(log), m_columns(new ColumnSelection(&log)), m_menu(new QMenu(&log))
{
    m_menu->setObjectName(QStringLiteral("LogPopupMenu"));
    auto item = [this](const char *name, const QString &caption, int picture) {
        QAction *action = m_menu->addAction(PictureIcon(picture), caption);
        action->setObjectName(QLatin1StringView(name));
        return action;
    };
    m_copy = item("LogCopyMnu", QStringLiteral("&Copy"), Picture::EditCopy);
    m_copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    m_selectAll = item("LogSelAllMnu", QStringLiteral("Select &All"), Picture::EditSelectAll);
    m_selectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    m_columnMode = item("LogColModeMnu", QStringLiteral("Column Mode"), Picture::ColumnMode);
    m_columnMode->setCheckable(true);
    m_menu->addSeparator();
    m_save = item("LogSave", QStringLiteral("Save to File"), Picture::SaveLog);
    // While the log has focus its own keys do the work (Select All through the filter below); in
    // the open menu the shortcuts choose an entry.
    for (QAction *action : {m_copy, m_selectAll})
        action->setShortcutContext(Qt::WidgetShortcut);

    // Whether there is anything to copy is asked each time the menu opens, so changes of the
    // selection need not be followed in between.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_copy->setEnabled(!m_log.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY));
    });
    connect(m_copy, &QAction::triggered, &m_log, &QsciScintilla::copy);
    connect(m_selectAll, &QAction::triggered, this, &LogPopupMenu::SelectAll);
    // Runs for a click on the entry and for the trigger() in SelectAll alike, so icon and
    // selection mode change together. The "on" picture directly follows the "off" one in the
    // numbering.
    connect(m_columnMode, &QAction::toggled, this, [this](bool on) {
        m_columnMode->setIcon(PictureIcon(Picture::ColumnMode + (on ? 1 : 0)));
        m_columns->SetOn(on);
    });
    connect(m_save, &QAction::triggered, this, &LogPopupMenu::SaveToFile);

    // Keys go to the log itself, context menu events from the mouse to its viewport, so both are
    // watched.
    m_log.viewport()->installEventFilter(this);
    m_log.installEventFilter(this);
}

bool LogPopupMenu::ColumnMode() const
{
    return m_columnMode->isChecked();
}

void LogPopupMenu::SelectAll()
{
    // trigger() unchecks the entry and so runs the toggled handler, which switches m_columns off
    // before the text is selected.
    if (m_columnMode->isChecked())
        m_columnMode->trigger();
    m_log.selectAll(true);
}

void LogPopupMenu::SaveToFile()
{
    FileDialogRequest request;
    request.title = tr("Save Log");
    request.filter = QStringLiteral("Text File (*.txt);;Log File (*.log);;All Files (*)");
    request.defaultSuffix = QStringLiteral("txt");
    if (SaveFolder)
        request.folder = SaveFolder();
    const QString path = asker().SaveFile(request);
    if (path.isEmpty())
        return;
    // The document's bytes as they stand: no conversion can drop or change a character.
    const int length = m_log.length();
    const auto *text = reinterpret_cast<const char *>(
        m_log.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    QString error;
    if (!WriteGeneratedFile(path, QByteArray(text, length), &error)) {
        // The box text is markup, so the path and the error are escaped: a file name with "&" or
        // "<" shows as written.
        asker().ShowBox(QStringLiteral("File: <b>") + path.toHtmlEscaped() +
                            QStringLiteral("</b> could not be saved:<br>") + error.toHtmlEscaped(),
                        MsgKind::Error, MsgButton::Ok);
    }
}

bool LogPopupMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Taken for either watched object; returning true keeps the editor's built-in context menu
    // from opening as well.
    if (event->type() == QEvent::ContextMenu) {
        m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    // The log's own Select All would keep a column selection.
    if (watched == &m_log && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->keyCombination() ==
            QKeyCombination(Qt::ControlModifier, Qt::Key_A)) {
        // The whole key combination was compared, so Ctrl+Shift+A does not get here and goes on to
        // the log.
        SelectAll();
        return true;
    }
    return false;
}

} // namespace Quilor
