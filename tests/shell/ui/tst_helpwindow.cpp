/*
 * Opens the help at a topic and checks that Escape closes the window even while the text browser
 * has the focus and is sent the key.
 */
#include "shell/ui/helpwindow.h"

#include <QTest>
#include <QTextBrowser>

using namespace Quilor;

class TstHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void escapeClosesTheWindow()
    {
        THelpWindow help;
        help.ShowContext(kProjectTreeHelpContext);
        QVERIFY(QTest::qWaitForWindowActive(&help));
        QVERIFY(!help.Browser->toPlainText().isEmpty());
        help.Browser->setFocus();
        QTest::keyClick(help.Browser, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }
};

QTEST_MAIN(TstHelpWindow)
#include "tst_helpwindow.moc"
