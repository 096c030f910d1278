/*
 * Runs the printing commands of a window on one shared printer and one PrintSettings. The printer
 * and the two larger dialogs are created on first use and kept; the print and printer set-up
 * dialogs are made anew each time. Print shows its dialog, which leaves the choices in the
 * printer, and PrintAsDialogSays turns them into a PrintRequest. Preview and print both take the
 * title from Settings, so bindTo runs before either.
 */
#include "tools/ui/printcomponent.h"

#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "tools/ui/pagesetupdialog.h"
#include "tools/ui/printpreviewdialog.h"
#include "tools/ui/sourceprinter.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace Quilor {

namespace {

// The PDF file a print of the editor's file is proposed to go to.
QString defaultPdfFile(const TEditor &editor, const QString &pdfFolder)
{
    // Only the last suffix is replaced: with no PDF folder, "/work/unit.test.cpp" gives
    // "/work/unit.test.pdf". An editor without a full path falls back to its file name and the
    // home folder.
    const QFileInfo file(editor.FullPath.isEmpty() ? editor.FileName : editor.FullPath);
    QString folder = pdfFolder;
    if (folder.isEmpty())
        folder = editor.FullPath.isEmpty() ? QDir::homePath() : file.absolutePath();
    return QDir(folder).filePath(file.completeBaseName() + QStringLiteral(".pdf"));
}

} // namespace

PrintComponent::PrintComponent(QWidget *window) : QObject(window), m_window(window)
{}

PrintComponent::~PrintComponent()
{
    // The dialogs hold the printer; they go first.
    delete m_preview;
    // The dialogs are children of the window, which may have deleted them already; the QPointer is
    // then null and the delete does nothing.
    delete m_pageSetup;
}

SourcePrinter &PrintComponent::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<SourcePrinter>();
    return *m_printer;
}

TPageSetupDlg &PrintComponent::PageSetupDlg()
{
    if (!m_pageSetup)
        m_pageSetup = new TPageSetupDlg(m_window);
    return *m_pageSetup;
}

TTestPrintPreviewDlg &PrintComponent::PrintPreviewDlg()
{
    if (!m_preview)
        m_preview = new TTestPrintPreviewDlg(Printer(), m_window);
    return *m_preview;
}

bool PrintComponent::PageSetup()
{
    TPageSetupDlg &dialog = PageSetupDlg();
    dialog.LoadPageSetup(Settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StorePageSetup(Settings);
    return true;
}

void PrintComponent::PrinterSetup()
{
    QPageSetupDialog dialog(&Printer(), m_window);
    dialog.exec();
}

void PrintComponent::bindTo(const TEditor &editor)
{
    Settings.Title = editor.FullPath.isEmpty() ? editor.FileName : editor.FullPath;
}

void PrintComponent::PrintPreview(const TEditor *editor)
{
    if (!editor || !editor->Edit)
        return;
    bindTo(*editor);
    TTestPrintPreviewDlg &preview = PrintPreviewDlg();
    preview.Bind(editor->Edit, &Settings);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
    // The dialog outlives this call, so it must not keep a pointer to an edit control that may be
    // closed before the next preview.
    preview.Bind(nullptr, nullptr);
}

void PrintComponent::SetUpPrintDialog(QPrintDialog &dialog)
{
    dialog.setMinMax(1, 1000);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
}

bool PrintComponent::Print(const TEditor *editor, const QString &pdfFolder)
{
    if (!editor || !editor->Edit)
        return false;
    QPrintDialog dialog(&Printer(), m_window);
    SetUpPrintDialog(dialog);
    // Qt's own dialog proposes print.pdf in the home folder. A file the user chose stays; else
    // the proposal follows the printed file. The dialog's file field is set rather than the
    // printer's output file, which would turn a real printer into a print to file.
    const QString chosen = Printer().outputFileName();
    auto *pdfFile = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    // The dialog field is missing where the platform shows its own dialog. An output file equal to
    // the last proposal does not count as the user's choice: after a.cpp went to a.pdf, printing
    // b.cpp proposes b.pdf.
    if (pdfFile && (chosen.isEmpty() || chosen == m_proposedPdf)) {
        m_proposedPdf = defaultPdfFile(*editor, pdfFolder);
        pdfFile->setText(m_proposedPdf);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return PrintAsDialogSays(*editor);
}

bool PrintComponent::PrintAsDialogSays(const TEditor &editor)
{
    if (!editor.Edit)
        return false;
    bindTo(editor);
    SourcePrinter &printer = Printer();
    // The count stays in Settings, where the preview's Print command finds it too.
    Settings.Copies = printer.copyCount();
    PrintRequest request;
    request.Title = Settings.Title;
    request.Copies = Settings.Copies;
    switch (printer.QPrinter::printRange()) { // QsciPrinter hides the range getter
    case QPrinter::Selection:
        request.SelectionOnly = true;
        break;
    case QPrinter::PageRange:
        request.FromPage = printer.fromPage();
        request.ToPage = printer.toPage();
        break;
    default:
        break;
    }
    // A negative result means failure.
    return printer.PrintText(*editor.Edit, Settings, request) >= 0;
}

} // namespace Quilor
