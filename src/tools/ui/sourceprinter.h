#pragma once

#include "tools/printsettings.h"

#include <Qsci/qsciprinter.h>

#include <QDateTime>
#include <QList>

class QsciScintillaBase;

namespace Quilor {

class EditControl;

// What one print or preview draws besides the settings.
struct PrintRequest
{
    QString Title; // for "$TITLE$"
    bool SelectionOnly = false;
    int FromPage = 0; // first page to draw, from 1; 0 for the first
    int ToPage = 0;   // last page to draw; 0 for the last
    int Copies = 1;   // drawn one after the other unless the printer makes the copies itself
    QDateTime Now;    // for "$DATE$" and "$TIME$"; the current time when unset
};

// The printer of source texts: lays the text out in the margins, draws it with the editor's
// styles in the print font, and puts the header and footer on every page. It draws on itself,
// whatever the output (a printer, a PDF file, or a preview that hands it back).
class SourcePrinter : public QsciPrinter
{
public:
    explicit SourcePrinter(PrinterMode mode = HighResolution);
    ~SourcePrinter() override;

    // Prints the text of `edit`, or exactly its selection, from a hidden view. Line numbers of a
    // selection count from its first line. Returns the number of pages the text takes, or -1 when
    // the printer could not be started.
    int PrintText(const EditControl &edit, const PrintSettings &settings,
                  const PrintRequest &request);

    // Reserves the header and footer and the margins, and draws header and footer when
    // `drawing`.
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override;

private:
    // Where each page starts, from a layout pass that draws nothing.
    QList<long> paginate(QsciScintillaBase &view, QPainter &painter, long start, long end);

    const PrintSettings *m_settings = nullptr;
    PrintRequest m_request;
    int m_pageCount = 1;
};

} // namespace Quilor
