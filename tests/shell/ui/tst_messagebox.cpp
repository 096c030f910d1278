#include "shell/ui/messagebox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Quilor;

class TestMyMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("picture");
        QTest::newRow("warning") << 0 << "Warning"
                                 << "WarningPic";
        QTest::newRow("error") << 1 << "Error"
                               << "ErrorPic";
        QTest::newRow("information") << 2 << "Information"
                                     << "InformationPic";
        QTest::newRow("confirmation") << 3 << "Confirm"
                                      << "ConfirmationPic";
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, picture);
        TMyMsgBox box;
        box.Prepare(QStringLiteral("x"), MsgKind(3 - kind), MsgButton::Ok, false);
        box.Prepare(QStringLiteral("x"), MsgKind(kind), MsgButton::Ok, false);
        QCOMPARE(box.windowTitle(), caption);
        const QList<QLabel *> shown = {box.WarningPic, box.ErrorPic, box.InformationPic,
                                       box.ConfirmationPic};
        for (QLabel *pic : shown)
            QCOMPARE(!pic->isHidden(), pic->objectName() == picture);
    }

    void oneLineWithOk()
    {
        TMyMsgBox box;
        box.Prepare(QStringLiteral("avr-libc headers not found"), MsgKind::Error, MsgButton::Ok,
                    false);
        QCOMPARE(box.height(), box.Text->y() + box.OkBtn->height() + 52);
        QVERIFY(box.Text->height() <= 32);
        QVERIFY(!box.OkBtn->isHidden());
        QVERIFY(box.YesBtn->isHidden() && box.NoBtn->isHidden() && box.CancelBtn->isHidden());
        // Centred: (client width - (button + 8) + 8) / 2.
        QCOMPARE(box.OkBtn->x(), (box.width() - box.OkBtn->width()) / 2);
        QCOMPARE(box.OkBtn->y(), box.height() - box.OkBtn->height() - 4);
        QCOMPARE(box.width(),
                 std::max(box.OkBtn->width() + 8, box.Text->x() + box.Text->width() + 4));
    }

    void tallMessageGrowsTheWindow()
    {
        TMyMsgBox box;
        box.Prepare(QStringLiteral("<p>one</p><p>two</p><p>three</p><p>four</p>"),
                    MsgKind::Information, MsgButton::Ok, false);
        QVERIFY(box.Text->height() > 32);
        QCOMPARE(box.height(), box.Text->y() + box.Text->height() + 16 + box.OkBtn->height() + 4);
    }

    void buttonOrder_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("yes no") << 3 << QStringList{"YesBtn", "NoBtn"};
        QTest::newRow("yes no cancel") << 11 << QStringList{"YesBtn", "NoBtn", "CancelBtn"};
        QTest::newRow("all four") << 15 << QStringList{"OkBtn", "YesBtn", "NoBtn", "CancelBtn"};
    }
    void buttonOrder()
    {
        QFETCH(int, mask);
        QFETCH(QStringList, order);
        TMyMsgBox box;
        box.Prepare(QStringLiteral("<b>main.c</b> has been modified"), MsgKind::Warning,
                    MsgButtons::fromInt(mask), false);
        QList<QPushButton *> visible;
        for (QPushButton *b : box.findChildren<QPushButton *>()) {
            if (!b->isHidden())
                visible << b;
        }
        std::sort(visible.begin(), visible.end(),
                  [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        QStringList names;
        int row = 0;
        for (QPushButton *b : visible) {
            names << b->objectName();
            row += b->width() + 8;
        }
        QCOMPARE(names, order);
        // Each button 8 pixels after the last, the row centred.
        for (qsizetype i = 1; i < visible.size(); ++i)
            QCOMPARE(visible[i]->x(), visible[i - 1]->x() + visible[i - 1]->width() + 8);
        QCOMPARE(visible.first()->x(), (box.width() - row + 8) / 2);
        QCOMPARE(box.YesBtn->text(), QStringLiteral(" Yes"));
        QCOMPARE(box.NoBtn->text(), QStringLiteral("  No"));
    }

    void doNotAskBox()
    {
        TMyMsgBox box;
        box.DoNotAskBox->setChecked(true);
        box.Prepare(QStringLiteral("x"), MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, true);
        QVERIFY(!box.DoNotAskBox->isHidden());
        QVERIFY(box.DoNotAskBox->isChecked()); // ticked state carries over
        QCOMPARE(box.DoNotAskBox->text(), QStringLiteral("No and do not ask me again "));
        QVERIFY(box.width() >= 2 * box.DoNotAskBox->x() + box.DoNotAskBox->width());
        QCOMPARE(box.DoNotAskBox->y() + box.DoNotAskBox->height() + 8, box.YesBtn->y());
        QCOMPARE(box.height(),
                 box.Text->y() + 32 + 16 + box.OkBtn->height() + 4 + box.DoNotAskBox->height() + 8);

        box.Prepare(QStringLiteral("x"), MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, false);
        QVERIFY(box.DoNotAskBox->isHidden());
    }

    void answers_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("key"); // 0: the close box
        QTest::addColumn<MsgResult>("result");
        QTest::newRow("close box without cancel") << 3 << 0 << MsgResult::Cancel;
        QTest::newRow("close box with ok") << 4 << 0 << MsgResult::Cancel;
        QTest::newRow("escape presses cancel") << 11 << int(Qt::Key_Escape) << MsgResult::Cancel;
        QTest::newRow("enter presses yes") << 11 << int(Qt::Key_Return) << MsgResult::Yes;
        QTest::newRow("enter presses ok") << 4 << int(Qt::Key_Return) << MsgResult::Ok;
    }
    void answers()
    {
        QFETCH(int, mask);
        QFETCH(int, key);
        QFETCH(MsgResult, result);
        TMyMsgBox box;
        QTimer::singleShot(0, &box, [&] {
            if (key)
                QTest::keyClick(&box, Qt::Key(key));
            else
                box.close();
        });
        QCOMPARE(box.ShowBox(QStringLiteral("question"), MsgKind::Warning, MsgButtons::fromInt(mask), 0,
                             false),
                 result);
    }

    void escapeWithoutCancelDoesNothing()
    {
        TMyMsgBox box;
        QTimer::singleShot(0, &box, [&] {
            QTest::keyClick(&box, Qt::Key_Escape);
            QVERIFY(box.isVisible());
            box.NoBtn->click();
        });
        QCOMPARE(box.ShowBox(QStringLiteral("question"), MsgKind::Warning,
                             MsgButton::Yes | MsgButton::No, 0, false),
                 MsgResult::No);
    }
};

QTEST_MAIN(TestMyMsgBox)
#include "tst_messagebox.moc"
