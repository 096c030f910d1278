/*
 * Runs GoToLineExecute on a shown EditControl and checks the prompt, the number first shown and
 * where the caret ends. Each data row gives the text, the digits typed and the key that closes the
 * dialog. The dialog is modal, so the answer is queued on a timer before the call and runs inside
 * the dialog's own event loop. What the timer captures is compared once the call has returned.
 */
#include "editor/ui/editcontrol.h"
#include "editor/ui/gotolinedialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace Quilor;

// Go to Line on a real editing control, the dialog answered with real keys.
class tst_GoToLineDialog : public QObject
{
    Q_OBJECT

private slots:
    void goToLine_data();
    void goToLine();
};

void tst_GoToLineDialog::goToLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("line");

    // Thirteen lines in the prompt: the break after the last "l" does not count as a fourteenth.
    const QString thirteen = QStringLiteral("l\n").repeated(13);
    QTest::newRow("Return goes there")
        << thirteen << "7" << int(Qt::Key_Return) << "Go to line (1\u201313):" << 7;
    QTest::newRow("a number past the end cannot be typed")
        << thirteen << "99" << int(Qt::Key_Return) << "Go to line (1\u201313):" << 9;
    QTest::newRow("Escape stays") << thirteen << "7" << int(Qt::Key_Escape)
                                  << "Go to line (1\u201313):" << 2;
    QTest::newRow("last line without a line break")
        << "a\nb\nc"
        << "3" << int(Qt::Key_Return) << "Go to line (1\u20133):" << 3;
    QTest::newRow("empty text") << ""
                                << "1" << int(Qt::Key_Return) << "Go to line (1\u20131):" << 1;
}

void tst_GoToLineDialog::goToLine()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QWidget window;
    auto *edit = new EditControl(&window);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->SetText(text);
    edit->SetCaretXY({1, text.isEmpty() ? 1 : 2});

    QString prompt;
    int shownLine = 0;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<GoToLineDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        prompt = dialog->Prompt->text();
        shownLine = dialog->Line();
        // The caret's line is selected: typing replaces it.
        QLineEdit *field = dialog->LineBox->findChild<QLineEdit *>();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key(key));
        // A dialog left open would keep GoToLineExecute from returning, and the test would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    GoToLineExecute(*edit, &window);
    QTEST(prompt, "prompt");
    QCOMPARE(shownLine, text.isEmpty() ? 1 : 2);
    QTEST(edit->CaretXY().line, "line");
    QCOMPARE(edit->CaretXY().column, 1);
}

QTEST_MAIN(tst_GoToLineDialog)

#include "tst_gotolinedialog.moc"
