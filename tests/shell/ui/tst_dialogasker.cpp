/*
 * Drives the real dialogs behind DialogAsker and checks what it returns to its caller. Its calls
 * block until the dialog closes, so each test first sets a timer of zero milliseconds, which fires
 * inside the dialog's own event loop, inspects the widgets and presses a button. The results are
 * compared after the call returns. A timer function that left its dialog open would make the test
 * hang.
 */
#include "shell/ui/dialogasker.h"
#include "shell/ui/folderchooser.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/savemodifiedwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QtTest>

using namespace Quilor;

namespace {

// Gives the check box in the widget of a list row, or null if the row has none, as with the header
// in row 0.
QCheckBox *tick(TSaveOnCloseForm *form, int row)
{
    return form->CheckList->itemWidget(form->CheckList->item(row))->findChild<QCheckBox *>();
}

} // namespace

class TestDialogAsker : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogsShowEveryColumn_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void fileDialogsShowEveryColumn()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("main.c")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("drivers")));

        // A large font, as on a screen with big text: the columns must grow with what they
        // show, whatever widths the dialog starts with or remembers.
        const QFont font = QApplication::font();
        QFont large = font;
        large.setPointSize(font.pointSize() * 2);
        QApplication::setFont(large);
        // Puts the font back on every way out, including the early return of a failed check;
        // otherwise the later tests would run with the large font.
        const auto restore = qScopeGuard([&] { QApplication::setFont(font); });

        QWidget owner;
        DialogAsker dialogs(&owner);
        // Filled while the dialog is open and checked once it has closed. A failed check inside
        // the timer function would return from that function before the dialog is rejected.
        QList<int> needed, shown;
        int headerLength = 0, viewportWidth = 0;
        QTimer::singleShot(0, &owner, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *details = dialog ? dialog->findChild<QTreeView *>() : nullptr;
            if (details) {
                // The file dialog fills its list in the background, so wait for both entries,
                // main.c and drivers.
                QTest::qWaitFor(
                    [&] { return details->model()->rowCount(details->rootIndex()) == 2; });
                QTest::qWait(50); // the columns follow the rows that came in
                for (int column = 0; column < details->header()->count(); ++column) {
                    // QTreeView makes sizeHintForColumn protected while its base class has it
                    // public, hence the cast.
                    needed << static_cast<QAbstractItemView *>(details)->sizeHintForColumn(column);
                    shown << details->header()->sectionSize(column);
                }
                headerLength = details->header()->length();
                viewportWidth = details->viewport()->width();
            }
            // Done even when no tree view was found, so that the call below returns and the test
            // fails on the empty lists instead of hanging.
            if (dialog)
                dialog->reject();
        });
        FileDialogRequest request{
            QStringLiteral("Files"), QStringLiteral("C files (*.c)"), dir.path(), {}, {}, false};
        if (save)
            dialogs.SaveFile(request);
        else
            dialogs.OpenFiles(request);
        // Also makes sure that the lists were filled before they are indexed below.
        QCOMPARE(shown.size(), 4); // name, size, type, date
        // Each column as wide as what it shows, all of them in view.
        for (int column = 1; column < shown.size(); ++column)
            QVERIFY2(shown[column] >= needed[column],
                     qPrintable(QStringLiteral("column %1: %2 of %3 pixels")
                                    .arg(column)
                                    .arg(shown[column])
                                    .arg(needed[column])));
        QVERIFY(shown[0] >= needed[0]);
        // The header is no wider than the visible area, so no column has to be scrolled into view.
        QVERIFY(headerLength <= viewportWidth);
    }

    void saveModified_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<bool>>("ticks");
        // Every row starts with both items ticked, and the test then clears the first. Yes returns
        // the ticks as the user left them and No clears them all, yet both return true, since
        // closing may go on. Cancel returns false and leaves the caller's ticks as they were.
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
        // The call changes these items in place, which is how the ticks get back to the caller.
        QList<SaveModifiedItem> items{{QStringLiteral("<IMG src=\"idx:0\"> blink"), true},
                                      {QStringLiteral("<IMG src=\"idx:4\"> main.c"), true}};
        QTimer::singleShot(0, form, [&] {
            // The header takes row 0, so two items make three rows and the first item is in row 1.
            QCOMPARE(form->CheckList->count(), 3);
            QVERIFY(!tick(form, 0)); // the header has no tick
            QVERIFY(form->CheckList->itemWidget(form->CheckList->item(0))
                        ->findChild<QLabel *>()
                        ->text()
                        .contains(QLatin1StringView("Do you want to save these modified items?")));
            tick(form, 1)->setChecked(false);
            // An empty button name stands for the window's close box.
            if (button.isEmpty())
                form->close();
            else
                form->findChild<QPushButton *>(button)->click();
        });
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
        // Starts as false, so the true checked below must come from the box. The tick is reported
        // although the answer was No.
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
            // The text handed in below names the colour clRed, which has to arrive in the label as
            // a value HTML knows.
            QVERIFY(chooser->HTMLStaticText1->text().contains(QLatin1StringView("#ff0000")));
            QVERIFY(chooser->OkButton->isEnabled()); // the start folder is selected
            chooser->OkButton->click();
        });
        const QString html = QStringLiteral("<FONT color=\"clRed\"><b> WARNING!</b></FONT>");
        // The canonical path is expected because the temporary folder may itself be reached
        // through a link.
        QCOMPARE(dialogs.ChooseFolder(html, dir.path()), QDir(dir.path()).canonicalPath());

        // The same chooser is used a second time, so the earlier choice must not come back:
        // cancelling gives an empty string.
        QTimer::singleShot(0, chooser, [&] { chooser->CancelButton->click(); });
        QCOMPARE(dialogs.ChooseFolder(html, dir.path()), QString());
    }
};

// Widgets need a QApplication and its event loop, which this macro sets up.
QTEST_MAIN(TestDialogAsker)
#include "tst_dialogasker.moc"
