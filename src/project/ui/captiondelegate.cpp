/*
 * Turns a tree node's caption markup into rich text and draws, measures and hit-tests it in an
 * item view. CaptionToRichText cleans the markup and collects the picture numbers, and layout
 * loads both into a fresh QTextDocument. Painting, the size hint and the link lookup each build
 * their own document through layout, so nothing is cached between calls. The image tag read from
 * the model decides whether a check box takes space in front of the text.
 */
#include "project/ui/captiondelegate.h"

#include "project/ui/projecttreemodel.h"
#include "shell/htmltext.h"
#include "shell/ui/pictureicons.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

namespace Quilor {

namespace {

constexpr int kPictureSize = 16;
constexpr int kCheckBoxWidth = 16;
constexpr int kCheckBoxGap = 3;

// \G ties the match to the offset passed in. Without it the search would run ahead to a later tag,
// and the caller, which advances by the match length from its own position, would lose its place.
// The \b keeps "<body>" from passing as "<b".
const QRegularExpression &tagPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\G<(/?)(img|b|a|br|font|u|i)\\b([^<>]*)>"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The closing semicolon is required, so "&amp;" matches while the ampersand in "R&D" does not and
// gets escaped by the caller.
const QRegularExpression &entityPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\G&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z]+);"));
    return pattern;
}

const QRegularExpression &pictureSource()
{
    static const QRegularExpression pattern(QStringLiteral("src\\s*=\\s*\"idx:([0-9]+)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Matches one run of breaks and blanks that reaches the end, so "Speed<br> <br/>" loses both
// breaks while a break between two lines of text stays.
const QRegularExpression &trailingBreaks()
{
    static const QRegularExpression pattern(QStringLiteral("(\\s*<br\\s*/?>)+\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

// Walks the caption once, copying known tags and entities and escaping stray '<' and '&'. For
// example, "a<b" has no closing '>', so it becomes "a&lt;b". `images` may be null; otherwise each
// index is appended once, in order of first appearance.
QString CaptionToRichText(const QString &captionHtml, QList<int> *images)
{
    QString result;
    result.reserve(captionHtml.size() + 32);
    qsizetype i = 0;
    while (i < captionHtml.size()) {
        const QChar c = captionHtml[i];
        if (c == u'<') {
            const QRegularExpressionMatch tag = tagPattern().match(captionHtml, i);
            if (tag.hasMatch()) {
                if (tag.captured(2).compare(u"img", Qt::CaseInsensitive) == 0) {
                    const QRegularExpressionMatch source = pictureSource().match(tag.captured(3));
                    // A picture tag without an "idx:N" source adds nothing to the result, yet is
                    // still skipped as a whole below.
                    if (source.hasMatch()) {
                        const int index = source.captured(1).toInt();
                        if (images && !images->contains(index))
                            images->append(index);
                        result += QStringLiteral("<img src=\"idx:%1\" width=\"%2\" height=\"%2\">")
                                      .arg(index)
                                      .arg(kPictureSize);
                    }
                } else {
                    result += WithoutResourceReferences(tag.captured(0));
                }
                // Advances by the length of the tag in the input, not of what was written, since
                // the two can differ. The continue bypasses the single-character step at the
                // loop's end.
                i += tag.capturedLength(0);
                continue;
            }
            result += QStringLiteral("&lt;");
        } else if (c == u'&') {
            const QRegularExpressionMatch entity = entityPattern().match(captionHtml, i);
            if (entity.hasMatch()) {
                result += entity.captured(0);
                i += entity.capturedLength(0);
                continue;
            }
            result += QStringLiteral("&amp;");
        } else {
            result += c;
        }
        ++i;
    }
    result.remove(trailingBreaks());
    return result;
}

CaptionDelegate::CaptionDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

// Fills `document` for one item. No text width is set, so lines break only where the markup says
// so and idealWidth gives the natural width.
void CaptionDelegate::layout(QTextDocument &document, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QList<int> images;
    const QString rich =
        CaptionToRichText(index.data(ProjectTreeModel::CaptionRole).toString(), &images);
    document.setDocumentMargin(1);
    document.setDefaultFont(option.font);
    // Has to precede setHtml, because the default style sheet affects only HTML imported after it
    // is set.
    document.setDefaultStyleSheet(QStringLiteral("a { color: %1; text-decoration: underline; }")
                                      .arg(option.palette.color(QPalette::Link).name()));
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    for (int image : std::as_const(images)) {
        QPixmap picture = PictureIcon(image).pixmap(QSize(kPictureSize, kPictureSize), ratio);
        // The resource URL must be spelled exactly like the src written by CaptionToRichText, or
        // the document would not find the picture.
        document.addResource(QTextDocument::ImageResource,
                             QUrl(QStringLiteral("idx:%1").arg(image)), picture);
    }
    document.setHtml(rich);
}

// Centres the box vertically, one pixel in from the left: in a row 20 high it starts (20 - 16) / 2
// = 2 pixels below the top.
QRect CaptionDelegate::checkBoxRect(const QStyleOptionViewItem &option)
{
    const QRect area = option.rect;
    return {area.left() + 1, area.top() + (area.height() - kCheckBoxWidth) / 2, kCheckBoxWidth,
            kCheckBoxWidth};
}

static bool hasCheckBox(const QModelIndex &index)
{
    // A model without this role yields an invalid variant, which converts to 0 and so means no
    // check box.
    const int tag = index.data(ProjectTreeModel::ImageTagRole).toInt();
    return tag == 1 || tag == 2;
}

void CaptionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Cleared after initStyleOption, which fills them from the model. The style then draws just
    // the background and selection, and the caption is not painted twice.
    opt.text.clear();
    opt.icon = QIcon();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QRect textArea = option.rect;
    if (hasCheckBox(index)) {
        QStyleOptionButton box;
        box.rect = checkBoxRect(option);
        box.state = QStyle::State_Enabled |
                    (index.data(ProjectTreeModel::ImageTagRole).toInt() == 2 ? QStyle::State_On
                                                                             : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
        // right() is the last pixel inside the box, so with the item at x = 0 the box covers 1 to
        // 16 and the text starts at 19.
        textArea.setLeft(box.rect.right() + kCheckBoxGap);
    }

    QTextDocument document;
    layout(document, option, index);
    // The view's painter is shared between items, so the translation and clip below have to be
    // undone by restore.
    painter->save();
    const int top = textArea.top() + (textArea.height() - int(document.size().height())) / 2;
    painter->translate(textArea.left(), top);
    painter->setClipRect(QRect(0, 0, textArea.width(), textArea.height()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // Recolours plain text on a selected row. Links keep the colour from the style sheet, as an
    // explicit text colour overrides the palette.
    context.palette.setColor(
        QPalette::Text,
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize CaptionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTextDocument document;
    layout(document, option, index);
    int width = int(document.idealWidth()) + 4;
    if (hasCheckBox(index))
        width += kCheckBoxWidth + kCheckBoxGap;
    // The minimum height of 16 + 2 = 18 leaves room for a picture or check box even when the font
    // is small.
    return {width, std::max(int(document.size().height()), kPictureSize + 2)};
}

// Rebuilds the item's document and shifts `point` into its coordinates. Only the height of
// option.rect counts, as the point is already relative to the item: with a row of 24 and a
// document of 18, y = 10 becomes 7.
QString CaptionDelegate::anchorAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                  QPoint point) const
{
    QTextDocument document;
    layout(document, option, index);
    int left = 0;
    if (hasCheckBox(index))
        left = kCheckBoxWidth + kCheckBoxGap + 1;
    const int top = (option.rect.height() - int(document.size().height())) / 2;
    return document.documentLayout()->anchorAt(QPointF(point.x() - left, point.y() - top));
}

} // namespace Quilor
