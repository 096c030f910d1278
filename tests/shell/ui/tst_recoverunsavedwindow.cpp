/*
 * Checks the window that offers unsaved texts for recovery. Fill puts one row for each text in the
 * list, with the name in the first column and the time of change in the second. Execute returns
 * the choice made and waits until there is one, so a zero timer set before the call clicks the
 * button or presses Escape.
 */
#include "shell/ui/recoverunsavedwindow.h"
#include "support/ui/scriptedasker.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Quilor;

class TestRecoverUnsavedWindow : public QObject
{
    Q_OBJECT

private slots:
    // Names are shown as plain text: they come from the journal.
    void listsTheTextsWithTheirTimes()
    {
        RecoverUnsavedWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Recover Unsaved Changes"));
        const QDateTime changed(QDate(2027, 1, 4), QTime(10, 20), Qt::LocalTime);
        window.Fill(
            {{QStringLiteral("/p/<b>main.c"), changed}, {QStringLiteral("unnamed 2"), changed}});
        QCOMPARE(window.TextList->topLevelItemCount(), 2);
        QCOMPARE(window.TextList->topLevelItem(0)->text(0), QStringLiteral("/p/<b>main.c"));
        QCOMPARE(window.TextList->topLevelItem(1)->text(0), QStringLiteral("unnamed 2"));
        // The expected time is formatted with the current locale too, so the test does not depend
        // on the machine's settings.
        QCOMPARE(window.TextList->topLevelItem(0)->text(1),
                 QLocale().toString(changed, QLocale::ShortFormat));
    }

    void buttonsGiveTheChoice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<RecoveryChoice>("choice");
        QTest::newRow("Recover") << "RecoverBtn" << RecoveryChoice::Recover;
        QTest::newRow("Discard") << "DiscardBtn" << RecoveryChoice::Discard;
        QTest::newRow("Later") << "LaterBtn" << RecoveryChoice::Later;
        // The empty button name selects the key press. Escape must give the same answer as the
        // Later button, so closing the window never counts as Discard.
        QTest::newRow("Escape closes it: Later") << "" << RecoveryChoice::Later;
    }
    void buttonsGiveTheChoice()
    {
        QFETCH(QString, button);
        QFETCH(RecoveryChoice, choice);
        RecoverUnsavedWindow window;
        QTimer::singleShot(0, &window, [&] {
            if (button.isEmpty())
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.findChild<QPushButton *>(button)->click();
        });
        QCOMPARE(window.Execute({{QStringLiteral("/p/main.c"), QDateTime::currentDateTime()}}),
                 choice);
    }
};

QTEST_MAIN(TestRecoverUnsavedWindow)
#include "tst_recoverunsavedwindow.moc"
