#pragma once

#include "builder/buildobserver.h"

#include <QObject>
#include <QPointer>

class QTabWidget;
class QWidget;

namespace Quilor {

class BuildPanel;
class TCompileProgressForm;
class TCompiler;

// What a build needs of the open editors and the project before it starts.
class BuildWorkspace
{
public:
    virtual ~BuildWorkspace() = default;
    // Ask a never-saved project to be saved and save the editors the kind needs; false stops
    // the build.
    virtual bool PrepareBuild(BuildKind kind) = 0;
    // The full path of the active editor's file, empty when none.
    virtual QString ActiveFileName() const = 0;
};

// Shows the build driver's runs in the main window: a fresh progress window for each build, the
// message grid, the log pane and the bottom panel.
class BuildView : public QObject, public BuildObserver
{
    Q_OBJECT

public:
    // Becomes the compiler's observer. `window` owns it and is the progress window's parent.
    // Without a workspace, builds start at once and compile no active file.
    BuildView(TCompiler &compiler, BuildPanel &panel, BuildWorkspace *workspace, QWidget *window);
    ~BuildView() override;

    // A mouse button pressed in an editor of these pages closes a finished build's progress
    // window, as a press in the grid does.
    void WatchEditorPresses(QTabWidget *editorPages);

    // The progress window of the last build while it is open, else null.
    TCompileProgressForm *ProgressForm() const;
    bool ProgressVisible() const;
    // A mouse button went down in the grid or an editor: a finished build's window closes.
    void CloseFinishedProgress();
    // The project was closed: the panel collapses, the grid and the log are emptied.
    void ClearOutput();

    bool PrepareBuild(BuildKind kind) override;
    QString ActiveFileName() override;
    void OpenProgress(const QString &status) override;
    void CloseProgress() override;
    void ShowCurrentFile(const QString &status, const QString &file) override;
    void MessagesReady(const QList<BuildMessage> &messages, QString log) override;
    void ShowResult(const BuildOutcome &outcome) override;
    void ShowFlashSize(qint64 bytes) override;
    void ShowMemoryReport(const MemoryReport &report) override;
    void ShowLinkOverflows(const QList<MemoryOverflow> &overflows) override;
    void ShowError(const QString &text) override;
    void BuildEnded() override;

signals:
    // The build and any size report have ended.
    void buildEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<TCompiler> m_compiler;
    BuildPanel &m_panel;
    BuildWorkspace *m_workspace;
    QPointer<QTabWidget> m_editorPages;
    QPointer<QWidget> m_window;
    QPointer<TCompileProgressForm> m_form;
};

} // namespace Quilor
