#pragma once

#include "build/buildobserver.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QsciScintilla;
class QWidget;

namespace Quilor {

class BottomPanelController;
class MessageGrid;
class TCompileProgressForm;
class TCompiler;

// Shows the build driver's runs in the main window: a fresh progress window for each build, the
// message grid, the log pane and the bottom panel. The window fills in the hooks.
class BuildView : public QObject, public BuildObserver
{
    Q_OBJECT

public:
    // Becomes the compiler's observer. `window` owns it and is the progress window's parent.
    BuildView(TCompiler &compiler, MessageGrid &grid, QsciScintilla &log,
              BottomPanelController &panel, QWidget *window);
    ~BuildView() override;

    // Ask a never-saved project to be saved and save the editors the kind needs; false stops
    // the build. Unset: go on.
    std::function<bool(int kind)> Prepare;
    // The full path of the active editor's file, empty when none. Unset: none.
    std::function<QString()> ActiveFile;

    // The progress window of the last build while it is open, else null.
    TCompileProgressForm *ProgressForm() const;
    bool ProgressVisible() const;
    // A mouse button went down in the grid or an editor: a finished build's window closes.
    void CloseFinishedProgress();
    // The project was closed: the panel collapses, the grid and the log are emptied.
    void ClearOutput();

    bool PrepareBuild(int kind) override;
    QString ActiveFileName() override;
    void OpenProgress(const QString &status) override;
    void CloseProgress() override;
    void ShowCurrentFile(const QString &status, const QString &file) override;
    void MessagesReady(const QList<BuildMessage> &messages, const QString &log) override;
    void ShowResult(const BuildOutcome &outcome) override;
    void ShowFlashSize(qint64 bytes) override;
    void ShowError(const QString &text) override;
    void BuildEnded() override;

signals:
    // The build and any size report have ended.
    void buildEnded();

private:
    QPointer<TCompiler> m_compiler;
    MessageGrid &m_grid;
    QsciScintilla &m_log;
    BottomPanelController &m_panel;
    QPointer<QWidget> m_window;
    QPointer<TCompileProgressForm> m_form;
};

} // namespace Quilor
