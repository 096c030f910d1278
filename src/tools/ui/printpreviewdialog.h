#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QStatusBar;
class QToolBar;

namespace Quilor {

class EditControl;
class SourcePrinter;
struct PrintSettings;

// "Print Preview": the pages of a printout as the printer would draw them, with page
// navigation, zoom and printing.
class TTestPrintPreviewDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TTestPrintPreviewDlg(SourcePrinter &printer, QWidget *parent = nullptr);
    ~TTestPrintPreviewDlg() override;

    // What the preview shows and prints: the text of `edit` laid out with `settings`. Both must
    // outlive the showing.
    void Bind(const EditControl *edit, const PrintSettings *settings);

    QToolBar *Tools;
    QAction *FirstCmd;
    QAction *PriorCmd;
    QAction *NextCmd;
    QAction *LastCmd;
    QAction *ZoomCmd;
    QAction *PrintCmd;
    QAction *CloseCmd;
    QMenu *ZoomMenu; // "Whole page", "Page width", then the percentages
    QPrintPreviewWidget *Preview;
    QStatusBar *StatusBar;
    QLabel *HintPanel;
    QLabel *PagePanel;

    int PageCount() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paint();
    void printDocument();
    void scrollBy(int delta);
    void updatePagePanel();
    void popUpZoomMenu();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    SourcePrinter &m_printer;
    const EditControl *m_edit = nullptr;
    const PrintSettings *m_settings = nullptr;
    bool m_altAlone = false; // Alt went down and no other key since
};

} // namespace Quilor
