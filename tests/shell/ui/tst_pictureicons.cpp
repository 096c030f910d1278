/*
 * Renders the icons that are looked up by number and counts the pixels really drawn, so that an
 * index without a picture, or a picture that paints next to nothing, fails. A further test draws a
 * caption's picture through rich text and looks for its colour.
 */
#include "shell/htmltext.h"
#include "shell/pictures.h"
#include "shell/ui/pictureicons.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QtTest>

using namespace Quilor;

namespace {

// Pixels that are neither transparent nor the background.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only alpha is looked at: 64 of 255 is about a quarter opaque, so the faint pixels of
            // smoothed edges do not count.
            if (qAlpha(image.pixel(x, y)) > 64)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestPictureIcons : public QObject
{
    Q_OBJECT

private slots:
    void everyUsedIndexHasAPicture()
    {
        // The indices that captions, menus, the grid, the options dialog and the actions use.
        QList<int> used{0,  1,  2,  19, 20, 26, 40, 43, 51, 52, 53, 54,
                        55, 56, 57, 58, 66, 67, 70, 72, 75, 76, 79, 80};
        for (int i = 4; i <= 8; ++i)
            used << i;
        for (int i = 29; i <= 39; ++i)
            used << i;
        for (int i = 86; i <= 93; ++i)
            used << i;
        for (int index : used)
            QVERIFY2(PictureIndices().contains(index), qPrintable(QString::number(index)));

        // Goes through the whole list of known pictures, not just the used ones. More than 12 of
        // the 256 pixels in a 16 x 16 icon must be drawn.
        for (int index : PictureIndices()) {
            const QImage image = PictureIcon(index).pixmap(16, 16).toImage();
            QVERIFY2(inkedPixels(image) > 12, qPrintable(PicturePath(index)));
        }
        for (int kind = 0; kind < 4; ++kind)
            QVERIFY(inkedPixels(MessageIcon(MsgKind(kind)).pixmap(32, 32).toImage()) > 100);
        for (int n = 0; n < 10; ++n)
            QVERIFY(inkedPixels(BookmarkIcon(n).pixmap(16, 16).toImage()) > 12);
        for (int index = 0; index < 4; ++index)
            QVERIFY(inkedPixels(ClassIcon(index).pixmap(16, 16).toImage()) > 12);
        // The opposite case: index 3, which the used list leaves out, must give a null icon.
        QVERIFY(PictureIcon(3).isNull());
    }

    void captionPictureRendersInRichText()
    {
        QTextDocument document;
        document.setHtml(HtmlToRichText(QStringLiteral("<IMG src=\"idx:26\">")));
        QImage image(40, 24, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, and leftovers could pass for the yellow sought
        // below.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        document.drawContents(&painter);
        painter.end();
        // The folder's own yellow, not the placeholder of a picture that failed to load.
        bool yellow = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                yellow = yellow ||
                         (c.alpha() > 200 && c.red() > 200 && c.green() > 150 && c.blue() < 120);
            }
        }
        QVERIFY(yellow);
    }
};

QTEST_MAIN(TestPictureIcons)
#include "tst_pictureicons.moc"
