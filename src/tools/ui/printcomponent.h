#pragma once

#include "tools/printsettings.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QPrintDialog;
class QWidget;

namespace Quilor {

class SourcePrinter;
class TEditor;
class TPageSetupDlg;
class TTestPrintPreviewDlg;

// The printing of the main window: the settings the printouts are laid out with, the printer
// they go to, and the File menu's Page Setup, Printer Setup, Print Preview and Print. One
// instance lives as long as the main window; its dialogs are made once and reused.
class PrintComponent : public QObject
{
    Q_OBJECT

public:
    explicit PrintComponent(QWidget *window);
    ~PrintComponent() override;

    // Read from and written to the settings file with the program's other settings
    // (ReadPrintSettings, WritePrintSettings).
    PrintSettings Settings;

    // Made at the first use: a printer loads the platform's print system (CUPS and its network
    // and crypto libraries, some MB), which a session that never prints does without.
    SourcePrinter &Printer();
    TPageSetupDlg &PageSetupDlg();
    TTestPrintPreviewDlg &PrintPreviewDlg();

    // Page Setup: the dialog filled from the settings; after OK they take what it shows. True
    // after OK.
    bool PageSetup();
    // The platform's printer set-up dialog on the printer.
    void PrinterSetup();
    // The preview of the editor's text, titled with its full path; nothing without an editor.
    void PrintPreview(const TEditor *editor);
    // The print dialog, then the print it asks for. A print to a PDF file is proposed in
    // `pdfFolder` (the project's folder; empty: the file's own folder), named after the file.
    // False without an editor, after Cancel, or when the printer could not be started.
    bool Print(const TEditor *editor, const QString &pdfFolder = {});

    // The print dialog as Print shows it: pages 1 to 1000, page range and selection offered.
    static void SetUpPrintDialog(QPrintDialog &dialog);
    // What Print does after the dialog's OK: the range, pages and copies the dialog left in the
    // printer.
    bool PrintAsDialogSays(const TEditor &editor);

private:
    void bindTo(const TEditor &editor);

    QWidget *m_window;
    std::unique_ptr<SourcePrinter> m_printer;
    QPointer<TPageSetupDlg> m_pageSetup;
    QPointer<TTestPrintPreviewDlg> m_preview;
    QString m_proposedPdf; // the PDF file the print dialog proposed last
};

} // namespace Quilor
