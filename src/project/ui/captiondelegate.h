#pragma once

#include <QStyledItemDelegate>

class QTextDocument;

namespace Quilor {

// A caption as Qt rich text: pictures become images named "idx:N" (their indices are added to
// `images`), the trailing line breaks that end setting captions are dropped, and a '<' or '&'
// that starts no tag or entity (a folder named "a<b") stays text.
QString CaptionToRichText(const QString &captionHtml, QList<int> *images = nullptr);

// Draws a node's caption as rich text with pictures, bold text and links, and a check box in
// front of it for the image tags 1 (unchecked) and 2 (checked).
class CaptionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CaptionDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The check box's box within the item rectangle, for image tags 1 and 2.
    static QRect checkBoxRect(const QStyleOptionViewItem &option);
    // The link key at a point of the item (relative to the item's rectangle), or "".
    QString anchorAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                     QPoint point) const;

private:
    void layout(QTextDocument &document, const QStyleOptionViewItem &option,
                const QModelIndex &index) const;
};

} // namespace Quilor
