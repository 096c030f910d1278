#include "tools/ui/sourceprinter.h"

#include "editor/ui/editcontrol.h"
#include "shell/ui/colors.h"
#include "tools/ui/printfont.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <map>

namespace Quilor {

namespace {

using Sci = QsciScintillaBase;

// The lines of a header or footer measured for one device, in line-number order.
struct BandLine
{
    QList<HeaderFooterItem> items;
    // The largest ascent among the items, so that fonts of different sizes share one baseline.
    qreal ascent = 0;
    qreal height = 0;
};
struct Band
{
    QList<BandLine> lines;
    qreal height = 0;
    bool empty() const { return lines.isEmpty(); }
};

Band measureBand(const HeaderFooter &hf, QPaintDevice *device)
{
    std::map<int, BandLine> byNumber;
    for (const HeaderFooterItem &item : hf.Items) {
        BandLine &line = byNumber[item.LineNumber];
        // Measured against the output device, so the results are in its pixels and fit the
        // rectangles formatPage computes.
        const QFontMetricsF metrics(ToQFont(item.Font), device);
        line.items << item;
        line.ascent = std::max(line.ascent, metrics.ascent());
        line.height = std::max(line.height, metrics.height());
    }
    Band band;
    for (auto &[number, line] : byNumber) {
        band.height += line.height;
        band.lines << line;
    }
    return band;
}

struct BandPlace
{
    QRect rect;    // the frame
    int inner = 0; // frame to text, vertically
    int indentLeft = 0;
    int indentRight = 0;
    bool isHeader = true;
    bool mirrored = false; // items swap sides
};

void drawBand(QPainter &painter, const Band &band, const HeaderFooter &hf, const BandPlace &place,
              const PageFields &fields)
{
    painter.save();
    const QRect &rect = place.rect;
    if (hf.Frames.testFlag(FrameKind::Shaded))
        painter.fillRect(rect, ColorFromValue(hf.ShadedColor));
    QPen pen(ColorFromValue(hf.LineColor));
    pen.setWidth(std::max(1, painter.device()->logicalDpiY() / 96));
    painter.setPen(pen);
    if (hf.Frames.testFlag(FrameKind::Box)) {
        painter.drawRect(rect);
    } else if (hf.Frames.testFlag(FrameKind::Line)) {
        const int y = place.isHeader ? rect.bottom() : rect.top();
        painter.drawLine(rect.left(), y, rect.right(), y);
    }
    const qreal left = rect.left() + place.indentLeft;
    const qreal right = rect.right() - place.indentRight;
    qreal top = rect.top() + place.inner;
    for (const BandLine &line : band.lines) {
        for (const HeaderFooterItem &item : line.items) {
            const QFont font = ToQFont(item.Font);
            const QString text = ExpandFields(item.Text, fields);
            const qreal width = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
            ItemAlignment alignment = item.Alignment;
            if (place.mirrored && alignment != ItemAlignment::Center)
                alignment =
                    alignment == ItemAlignment::Left ? ItemAlignment::Right : ItemAlignment::Left;
            const qreal x = alignment == ItemAlignment::Left    ? left
                            : alignment == ItemAlignment::Right ? right - width
                                                                : (left + right - width) / 2;
            painter.setFont(font);
            painter.setPen(ColorFromValue(item.Font.Color));
            painter.drawText(QPointF(x, top + line.ascent), text);
        }
        top += line.height;
    }
    painter.restore();
}

// Copies a font and two colours into one entry of the view's style table. The font needs a size in
// points, because QFont reports -1 for one set in pixels. Scintilla takes the size in hundredths
// of a point, so 10.5 points are sent as 1050.
void setStyle(QsciScintilla &view, int style, const QFont &font, const QColor &fore,
              const QColor &back)
{
    view.SendScintilla(Sci::SCI_STYLESETFONT, style, font.family().toUtf8().constData());
    view.SendScintilla(Sci::SCI_STYLESETSIZEFRACTIONAL, style,
                       long(std::lround(font.pointSizeF() * int(Sci::SC_FONT_SIZE_MULTIPLIER))));
    view.SendScintilla(Sci::SCI_STYLESETWEIGHT, style,
                       font.bold() ? Sci::SC_WEIGHT_BOLD : Sci::SC_WEIGHT_NORMAL);
    view.SendScintilla(Sci::SCI_STYLESETITALIC, style, font.italic());
    view.SendScintilla(Sci::SCI_STYLESETUNDERLINE, style, font.underline());
    view.SendScintilla(Sci::SCI_STYLESETFORE, style, fore);
    view.SendScintilla(Sci::SCI_STYLESETBACK, style, back);
}

// Every style in the print font; with highlighting, each keeps the weight, slant, underline and
// colours the editor's highlighter gives it.
void styleForPrinting(QsciScintilla &view, const QsciLexer *lexer, const PrintSettings &settings)
{
    const QFont base = ToQFont(settings.Font);
    const QColor ink = ColorFromValue(settings.Font.Color);
    setStyle(view, Sci::STYLE_DEFAULT, base, ink, Qt::white);
    // Copies the default style over all the others, so it has to follow the default style's setup
    // and precede any individual style.
    view.SendScintilla(Sci::SCI_STYLECLEARALL);
    QFont plain = base;
    plain.setBold(false);
    plain.setItalic(false);
    plain.setUnderline(false);
    setStyle(view, Sci::STYLE_LINENUMBER, plain, Qt::black, Qt::white);
    if (!lexer || !settings.Highlight)
        return;
    for (int style = 0; style < 256; ++style) {
        // Skips Scintilla's predefined styles, among them the default and line-number styles set
        // above, and the numbers for which the lexer describes no style.
        if ((style >= Sci::STYLE_DEFAULT && style <= Sci::STYLE_LASTPREDEFINED) ||
            lexer->description(style).isEmpty())
            continue;
        // Family and size stay those of the print font. Weight, slant and underline are replaced,
        // not added, so a bold print font does not make all highlighted text bold.
        QFont font = base;
        const QFont looks = lexer->font(style);
        font.setBold(looks.bold());
        font.setItalic(looks.italic());
        font.setUnderline(looks.underline());
        setStyle(view, style, font, lexer->color(style), lexer->paper(style));
    }
}

// Fills the view's own document with the selected bytes and their styles. The encoding is set
// first because the bytes are copied as they stand. An empty selection leaves the document empty.
void copySelection(QsciScintilla &screen, QsciScintilla &view)
{
    const long start = screen.SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = screen.SendScintilla(Sci::SCI_GETSELECTIONEND);
    view.setUtf8(screen.isUtf8());
    view.setTabWidth(screen.tabWidth());
    if (end <= start)
        return;
    // Scintilla styles text only as far as it has been needed, so the selection is styled now,
    // before its style bytes are read.
    screen.SendScintilla(Sci::SCI_COLOURISE, start, end);
    // Character and style bytes in turn, then two zero bytes.
    QByteArray styled(2 * (end - start) + 2, '\0');
    struct
    {
        long cpMin;
        long cpMax;
        char *text;
    } range{start, end, styled.data()};
    screen.SendScintilla(Sci::SCI_GETSTYLEDTEXT, 0, static_cast<void *>(&range));
    // The length counts the character and style bytes but not the two closing zeros: 3 selected
    // bytes need a buffer of 8 and pass 6.
    view.SendScintilla(Sci::SCI_ADDSTYLEDTEXT, 2 * (end - start),
                       static_cast<void *>(styled.data()));
}

// An inch is 25.4 mm, so 20 mm at 600 dpi is 472 pixels. The vertical twin exists because a device
// may have another resolution in that direction.
int horizontalPixels(const QPaintDevice *device, double millimetres)
{
    return int(std::lround(millimetres / 25.4 * device->logicalDpiX()));
}

int verticalPixels(const QPaintDevice *device, double millimetres)
{
    return int(std::lround(millimetres / 25.4 * device->logicalDpiY()));
}

} // namespace

SourcePrinter::SourcePrinter(PrinterMode mode) : QsciPrinter(mode)
{
    // The margins are ours: the painter spans the whole sheet.
    setFullPage(true);
}

SourcePrinter::~SourcePrinter() = default;

// Computes the text area of page `pagenr`, counted from 1, and replaces whatever `area` held.
// Outside PrintText there are no settings, and `area` is left as it came.
void SourcePrinter::formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr)
{
    if (!m_settings)
        return;
    const PrintSettings &s = *m_settings;
    const PrintMargins &m = s.Margins;
    const QPaintDevice *device = painter.device();
    // Even pages are the ones that swap sides. The number is the page's place in the whole text,
    // so page 4 is mirrored even when printing starts there.
    const bool swapSides = pagenr % 2 == 0;
    double leftMargin = m.Left + m.Gutter;
    double rightMargin = m.Right;
    // The gutter moves with the left margin: Left 20, Gutter 5 and Right 10 give 25 and 10 on odd
    // pages, 10 and 25 on even ones. Without mirroring it stays on the left.
    if (m.MirrorMargins && swapSides)
        std::swap(leftMargin, rightMargin);
    const int left = horizontalPixels(device, leftMargin);
    const int right = device->width() - horizontalPixels(device, rightMargin);
    const int inner = verticalPixels(device, m.HFInternalMargin);
    int top = verticalPixels(device, m.Top);
    int bottom = device->height() - verticalPixels(device, m.Bottom);
    // The page count is right only in the drawing pass; the layout pass does not use the fields,
    // as only drawBand reads them.
    const PageFields fields{pagenr, m_pageCount, m_request.Title, m_request.Now};

    BandPlace place;
    place.inner = inner;
    place.indentLeft = horizontalPixels(device, m.LeftHFTextIndent);
    place.indentRight = horizontalPixels(device, m.RightHFTextIndent);
    const Band header = measureBand(s.Header, painter.device());
    if (!header.empty()) {
        place.rect = QRect(left, verticalPixels(device, m.Header), right - left,
                           int(std::ceil(header.height)) + 2 * inner);
        place.isHeader = true;
        place.mirrored = s.Header.MirrorPosition && swapSides;
        if (drawing)
            drawBand(painter, header, s.Header, place, fields);
        // The header can push the text down but never pulls it above the top margin.
        // QRect::bottom() is the last row inside, hence the 1: a header at 100 that is 151 high
        // ends at row 250, and with an inner margin of 30 the text starts no higher than 281.
        top = std::max(top, place.rect.bottom() + 1 + inner);
    }
    const Band footer = measureBand(s.Footer, painter.device());
    if (!footer.empty()) {
        const int height = int(std::ceil(footer.height)) + 2 * inner;
        // The footer margin runs from the sheet's lower edge to the bottom of the frame, so the
        // frame grows upwards with its lines.
        place.rect = QRect(left, device->height() - verticalPixels(device, m.Footer) - height,
                           right - left, height);
        place.isHeader = false;
        place.mirrored = s.Footer.MirrorPosition && swapSides;
        if (drawing)
            drawBand(painter, footer, s.Footer, place, fields);
        bottom = std::min(bottom, place.rect.top() - inner);
    }
    // Both corners belong to the rectangle, while `right` and `bottom` lie one past the text. The
    // max keeps at least one row when the margins and bands leave no room.
    area = QRect(QPoint(left, top), QPoint(right - 1, std::max(top, bottom - 1)));
    if (s.LineNumbers && s.LineNumbersInMargin) {
        // The numbers stand left of the text, in the margin; the width is the one the editing
        // control gives its printed line numbers.
        QFont plain = ToQFont(s.Font);
        plain.setBold(false);
        plain.setItalic(false);
        const int numbers = int(
            QFontMetricsF(plain, painter.device()).horizontalAdvance(QStringLiteral("99999   ")));
        // Widening the area by the numbers keeps the text itself at the left margin; the numbers
        // stop at the sheet's edge when the margin is too narrow.
        area.setLeft(std::max(0, area.left() - numbers));
    }
}

// Records the start of a page, measures how far the text gets, and goes on from there. Pages that
// end at 1800 and 3500 of a 3500-byte text give the starts 0 and 1800. An empty text still gives
// one page, which carries the header and footer.
QList<long> SourcePrinter::paginate(QsciScintillaBase &view, QPainter &painter, long start,
                                    long end)
{
    QList<long> starts;
    long pos = start;
    do {
        starts << pos;
        QRect area(0, 0, width(), height());
        formatPage(painter, false, area, int(starts.size()));
        const long next = view.SendScintilla(Sci::SCI_FORMATRANGE, false, &painter, area, pos, end);
        if (next <= pos)
            break; // nothing fits on a page: stop rather than count pages for ever
        pos = next;
    } while (pos < end);
    return starts;
}

int SourcePrinter::PrintText(const EditControl &edit, const PrintSettings &settings,
                             const PrintRequest &request)
{
    auto *screen = qobject_cast<QsciScintilla *>(edit.TextArea());
    if (!screen)
        return -1;
    // The hidden view has its own style table, margins and print settings, so the screen view
    // keeps its look. It shares the document, and with it the text and the styles the screen
    // view's highlighter has set; for a selection it gets a document of its own holding just the
    // selected text with those styles.
    QsciScintilla view;
    if (request.SelectionOnly)
        copySelection(*screen, view);
    else
        view.setDocument(screen->document());
    // The hidden view gets no lexer of its own; the screen's lexer is only asked for its looks,
    // while the style numbers come with the text.
    styleForPrinting(view, screen->lexer(), settings);
    for (int margin = 0; margin < 5; ++margin)
        view.setMarginWidth(margin, 0);
    if (settings.LineNumbers) {
        view.setMarginType(0, QsciScintilla::NumberMargin);
        view.setMarginWidth(0, 1); // any width: the printout sizes its numbers itself
    }
    setWrapMode(settings.Wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    // The pages are drawn by messages to the view, which uses its own print settings, so the
    // printer's magnification and the wrap mode are passed on to it.
    view.SendScintilla(Sci::SCI_SETPRINTMAGNIFICATION, magnification());
    view.SendScintilla(Sci::SCI_SETPRINTWRAPMODE,
                       settings.Wrap ? Sci::SC_WRAP_WORD : Sci::SC_WRAP_NONE);
    view.SendScintilla(Sci::SCI_SETPRINTCOLOURMODE,
                       settings.Colors ? Sci::SC_PRINT_COLOURONWHITE : Sci::SC_PRINT_BLACKONWHITE);

    const long start = 0;
    const long end = view.SendScintilla(Sci::SCI_GETLENGTH);

    // A printer that makes the copies itself is told how many for this job only.
    const int printerCopies = copyCount();
    setCopyCount(std::max(1, request.Copies));
    m_settings = &settings;
    m_request = request;
    // Fixed once per job, so that the pages of a long printout do not show different times.
    if (!m_request.Now.isValid())
        m_request.Now = QDateTime::currentDateTime();
    QPainter painter;
    if (!painter.begin(this)) {
        setCopyCount(printerCopies);
        m_settings = nullptr;
        return -1;
    }
    const QList<long> starts = paginate(view, painter, start, end);
    // Set before any page is drawn, so that headers and footers can show the total.
    m_pageCount = int(starts.size());
    const int first = std::max(1, request.FromPage);
    // A ToPage of 0 or beyond the end means the last page: 99 of 12 pages becomes 12.
    const int last = request.ToPage > 0 ? std::min(request.ToPage, m_pageCount) : m_pageCount;
    // When the printer makes no copies itself, the page range is repeated: 3 copies of pages 1 and
    // 2 come out as 1, 2, 1, 2, 1, 2.
    const int copies = supportsMultipleCopies() ? 1 : std::max(1, request.Copies);
    bool firstSheet = true;
    bool printing = true;
    for (int copy = 0; copy < copies && printing; ++copy) {
        for (int page = first; page <= last; ++page) {
            // Starting the painter has already opened the first sheet, so a new page is requested
            // only before the later ones, across copies too.
            if (!firstSheet && !newPage()) {
                printing = false; // the job was cancelled or the device failed
                break;
            }
            firstSheet = false;
            QRect area(0, 0, width(), height());
            formatPage(painter, true, area, page);
            view.SendScintilla(Sci::SCI_FORMATRANGE, true, &painter, area, starts[page - 1], end);
        }
    }
    painter.end();
    setCopyCount(printerCopies);
    m_settings = nullptr;
    return m_pageCount;
}

} // namespace Quilor
