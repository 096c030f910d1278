// Markup that a name or value read from a file could carry, were it ever left unescaped: rich
// text made by the program's converters loads no local file from it.
#include "project/ui/captiondelegate.h"
#include "shell/htmltext.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>

class TestHostileMarkup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_files;

private slots:
    void initTestCase()
    {
        const QString picture = m_dir.filePath(QStringLiteral("big.png"));
        QVERIFY(QImage(300, 300, QImage::Format_RGB32).save(picture));
        // A FIFO blocks whoever opens it for reading: loading it would hang the test.
        const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        m_files = {picture, fifo, QStringLiteral("/dev/zero")};
    }

    void nothingIsLoaded_data()
    {
        QTest::addColumn<QString>("markup"); // %1: the file
        QTest::newRow("image") << "<img src=\"%1\">x";
        QTest::newRow("css url") << "<font style=\"background-image:url(%1)\">x</font>";
        QTest::newRow("single quotes") << "<span style='background-image:url(%1)'>x</span>";
        QTest::newRow("table background") << "<table background=\"%1\"><tr><td>x</td></tr></table>";
        QTest::newRow("style element") << "<style>body { background-image: url(%1) }</style>x";
    }
    void nothingIsLoaded()
    {
        QFETCH(QString, markup);
        for (const QString &file : std::as_const(m_files)) {
            const QString hostile = markup.arg(file);
            QLabel label;
            label.setTextFormat(Qt::RichText);
            label.setText(Quilor::HtmlToRichText(QStringLiteral("<b>name</b> ") + hostile));
            label.adjustSize();
            QVERIFY2(label.height() < 100, qPrintable(file));

            QTextDocument caption;
            caption.setHtml(
                Quilor::CaptionToRichText(QStringLiteral("<IMG src=\"idx:4\"> ") + hostile));
            QVERIFY2(caption.size().height() < 100, qPrintable(file));
        }
    }

    void ownPicturesStillShow()
    {
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setText(Quilor::HtmlToRichText(QStringLiteral("<IMG src=\"idx:0\"> project")));
        label.adjustSize();
        QVERIFY(label.height() >= 16);
        QVERIFY(label.text().contains(QStringLiteral(":/icons/main/00.svg")));
    }
};

QTEST_MAIN(TestHostileMarkup)
#include "tst_hostilemarkup.moc"
