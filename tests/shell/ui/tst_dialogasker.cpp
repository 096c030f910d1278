/*
 * Drives the dialogs of DialogAsker as a user would. Its calls block until the dialog is answered,
 * so each test first queues a zero timer, which fires inside the dialog's own event loop to
 * inspect the widgets and click. The widgets are reached through the asker's fields, and the
 * result is checked once the call returns.
 */
#include "shell/ui/dialogasker.h"
#include "shell/ui/mymsgbox.h"
#include "shell/ui/saveonclose.h"
#include "shell/ui/selectdir.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

using namespace Quilor;

namespace {

// Null when the row's widget holds no check box, which is how the header is told from the items.
QCheckBox *tick(TSaveOnCloseForm *form, int row)
{
    return form->CheckList->itemWidget(form->CheckList->item(row))->findChild<QCheckBox *>();
}

} // namespace

class TestDialogAsker : public QObject
{
    Q_OBJECT

private slots:
    void saveModified_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<bool>>("ticks");
        // Both items start ticked and the timer unticks the first. Yes writes back {false, true}.
        // No clears both yet still returns true, so the caller goes on. Cancel returns false and
        // leaves the items at {true, true}, dropping the user's change.
        QTest::newRow("yes keeps the user's ticks") << "YesBtn" << true << QList<bool>{false, true};
        QTest::newRow("no saves nothing") << "NoBtn" << true << QList<bool>{false, false};
        QTest::newRow("cancel") << "CancelBtn" << false << QList<bool>{true, true};
        QTest::newRow("close box is cancel") << "" << false << QList<bool>{true, true};
    }
    void saveModified()
    {
        QFETCH(QString, button);
        QFETCH(bool, result);
        QFETCH(QList<bool>, ticks);
        QWidget owner;
        DialogAsker dialogs(&owner);
        TSaveOnCloseForm *form = dialogs.SaveOnCloseForm;
        // Two items and the header make three rows, so items[0] is shown in row 1.
        QList<SaveModifiedItem> items{{QStringLiteral("<IMG src=\"idx:0\"> blink"), true},
                                      {QStringLiteral("<IMG src=\"idx:4\"> main.c"), true}};
        // Capturing by reference works because SaveModified returns only after the lambda has
        // closed the form.
        QTimer::singleShot(0, form, [&] {
            QCOMPARE(form->CheckList->count(), 3);
            QVERIFY(!tick(form, 0)); // the header has no tick
            QVERIFY(form->CheckList->itemWidget(form->CheckList->item(0))
                        ->findChild<QLabel *>()
                        ->text()
                        .contains(QLatin1StringView("Do you want to save these modified items?")));
            tick(form, 1)->setChecked(false);
            if (button.isEmpty())
                form->close();
            else
                form->findChild<QPushButton *>(button)->click();
        });
        // Must come before the check of the ticks, as this call updates items in place.
        QCOMPARE(dialogs.SaveModified(items), result);
        QCOMPARE(QList<bool>({items[0].checked, items[1].checked}), ticks);
    }

    void messageBoxReportsTheDoNotAskTick()
    {
        QWidget owner;
        DialogAsker dialogs(&owner);
        QTimer::singleShot(0, dialogs.MyMsgBox, [&] {
            dialogs.MyMsgBox->DoNotAskBox->setChecked(true);
            dialogs.MyMsgBox->NoBtn->click();
        });
        // Starts false, so that a true value can only come from the call.
        bool doNotAsk = false;
        QCOMPARE(dialogs.ShowBox(QStringLiteral("Scan?"), MsgKind::Confirmation,
                                 MsgButton::Yes | MsgButton::No, true, &doNotAsk),
                 MsgResult::No);
        QVERIFY(doNotAsk);
    }

    void folderChooser()
    {
        QTemporaryDir dir;
        QWidget owner;
        DialogAsker dialogs(&owner);
        TSelectDir *chooser = dialogs.SelectDir;
        QTimer::singleShot(0, chooser, [&] {
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Select WinAVR folder"));
            // The colour name clRed in the message has to arrive as a value that Qt's rich text
            // knows.
            QVERIFY(chooser->HTMLStaticText1->text().contains(QLatin1StringView("#ff0000")));
            QVERIFY(chooser->OkButton->isEnabled()); // the start folder is selected
            chooser->OkButton->click();
        });
        const QString html = QStringLiteral("<FONT color=\"clRed\"><b> WARNING!</b></FONT>");
        // The canonical path is expected because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(dialogs.ChooseFolder(html, dir.path()), QDir(dir.path()).canonicalPath());

        // The same chooser is used a second time. Cancel gives an empty string even though the
        // start folder was selected.
        QTimer::singleShot(0, chooser, [&] { chooser->CancelButton->click(); });
        QCOMPARE(dialogs.ChooseFolder(html, dir.path()), QString());
    }
};

QTEST_MAIN(TestDialogAsker)
#include "tst_dialogasker.moc"
