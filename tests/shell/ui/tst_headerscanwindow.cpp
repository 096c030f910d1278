/*
 * Shows the scan window, sets a status text and checks at once that the label has grown to its
 * size hint and still lies inside the window. The texts come from the data function, one a single
 * long path and the other several lines.
 */
#include "shell/ui/headerscanwindow.h"

#include <QLabel>
#include <QTest>

using namespace Quilor;

class TstScanWinAvr : public QObject
{
    Q_OBJECT

private slots:
    void sizesItselfToTheStatus_data();
    void sizesItselfToTheStatus();
};

void TstScanWinAvr::sizesItselfToTheStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("a long file name")
        << "\r\n/usr/lib/avr/include/avr/a-rather-long-folder-name/iotn1634-and-more.h\r\n";
    QTest::newRow("the closing lines")
        << "Done.\r\n123 avr-libc headers have been scanned\r\nThe list, of the scanned "
           "files,\n\ris shown in the log below";
}

// The scan sets the status while it holds the thread: no event reaches the window in between.
void TstScanWinAvr::sizesItselfToTheStatus()
{
    QFETCH(QString, status);
    TScanWinAVR window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.SetStatus(status);
    const auto *label = window.findChild<QLabel *>(QStringLiteral("Status1"));
    QVERIFY(label);
    // Read after the new text is set, so the hint measures that text; a smaller label would clip
    // it.
    const QSize needed = label->sizeHint();
    QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
             qPrintable(QStringLiteral("label %1 x %2, text %3 x %4")
                            .arg(label->width())
                            .arg(label->height())
                            .arg(needed.width())
                            .arg(needed.height())));
    // A label large enough for its text could still reach past the window's edge.
    QVERIFY(window.rect().contains(label->geometry()));
}

QTEST_MAIN(TstScanWinAvr)
#include "tst_headerscanwindow.moc"
