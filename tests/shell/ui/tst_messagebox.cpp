/*
 * Drives the message box in two ways. Prepare fills it and returns, so captions, pictures and
 * geometry can be inspected at leisure; ShowBox returns only with an answer, so a zero timer set
 * beforehand has to give that answer from inside its event loop. Data rows pass the buttons as an
 * integer mask: 4 is Ok, 8 is Cancel and 3 is Yes together with No, so 11 means Yes, No and
 * Cancel.
 */
#include "shell/ui/messagebox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace Quilor;

class TestMessageBox : public QObject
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
        // Prepared first with another kind, so the second call must also undo what the first one
        // showed. For a warning, 0, the box starts as a confirmation, 3; since 3 is odd, the two
        // kinds always differ.
        box.Prepare(QStringLiteral("x"), MsgKind(3 - kind), MsgButton::Ok, false);
        box.Prepare(QStringLiteral("x"), MsgKind(kind), MsgButton::Ok, false);
        QCOMPARE(box.windowTitle(), caption);
        const QList<QLabel *> shown = {box.WarningPic, box.ErrorPic, box.InformationPic,
                                       box.ConfirmationPic};
        // The box is never shown here, so isVisible() would be false for all four pictures;
        // isHidden() tells whether a picture was switched off itself.
        for (QLabel *pic : shown)
            QCOMPARE(!pic->isHidden(), pic->objectName() == picture);
    }

    // What a user would see go wrong: a clipped text, picture or button, controls on top of each
    // other, buttons off centre or above the text.
    void layout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("doNotAsk");
        QTest::addColumn<QStringList>("order"); // the buttons from left to right
        QTest::newRow("one line with OK")
            << "avr-libc headers not found" << 4 << false << QStringList{"OkBtn"};
        QTest::newRow("tall text") << "<p>one</p><p>two</p><p>three</p><p>four</p><p>five</p>" << 4
                                   << false << QStringList{"OkBtn"};
        // The first line is the shorter one, so a width taken from it alone would clip the bold
        // second line.
        QTest::newRow("long line") << QString(40, u'w') + "<br><b>" + QString(60, u'W') + "</b>"
                                   << 4 << false << QStringList{"OkBtn"};
        QTest::newRow("yes no") << "<b>main.c</b> has been modified" << 3 << false
                                << QStringList{"YesBtn", "NoBtn"};
        QTest::newRow("yes no cancel") << "<b>main.c</b> has been modified" << 11 << false
                                       << QStringList{"YesBtn", "NoBtn", "CancelBtn"};
        // Here the buttons set the width of the window, not the text.
        QTest::newRow("all four, row wider than the text")
            << "x" << 15 << false << QStringList{"OkBtn", "YesBtn", "NoBtn", "CancelBtn"};
        QTest::newRow("do not ask again") << "x" << 3 << true << QStringList{"YesBtn", "NoBtn"};
        QTest::newRow("do not ask again under a tall text")
            << "one<br>two<br>three<br>four<br>five" << 3 << true << QStringList{"YesBtn", "NoBtn"};
    }
    void layout()
    {
        QFETCH(QString, text);
        QFETCH(int, mask);
        QFETCH(bool, doNotAsk);
        QFETCH(QStringList, order);
        TMyMsgBox box;
        box.Prepare(text, MsgKind::Confirmation, MsgButtons::fromInt(mask), doNotAsk);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        QList<QWidget *> shown;
        // Direct children only: their geometry is relative to the box, so it can be compared with
        // box.rect() and between siblings.
        for (QWidget *w : box.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible())
                shown << w;
        }
        QList<QPushButton *> buttons;
        for (QPushButton *b : box.findChildren<QPushButton *>()) {
            if (b->isVisible())
                buttons << b;
        }
        // findChildren() follows the object tree, not the screen, so the buttons are sorted by x
        // before their names are compared with the expected order.
        std::sort(buttons.begin(), buttons.end(),
                  [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        QStringList names;
        for (QPushButton *b : std::as_const(buttons))
            names << b->objectName();
        QCOMPARE(names, order);
        QCOMPARE(box.DoNotAskBox->isVisible(), doNotAsk);
        // Yes and No with the tick box make 2 + 2 + 1 = 5, which also proves that a single picture
        // is visible.
        QCOMPARE(shown.size(), 2 + buttons.size() + (doNotAsk ? 1 : 0)); // picture and text

        for (QWidget *w : std::as_const(shown)) {
            QVERIFY2(box.rect().contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(),
                     qPrintable(w->objectName()));
            for (QWidget *other : std::as_const(shown))
                QVERIFY2(w == other || !w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + u' ' + other->objectName()));
        }
        // One row apart from everything above it, centred in the window.
        const QRect row = buttons.first()->geometry().united(buttons.last()->geometry());
        // QRect::bottom() is the last pixel row inside the widget, so a difference of 5, the least
        // that passes, means four free rows between the widget and the buttons.
        for (QWidget *w : std::as_const(shown)) {
            if (auto *b = qobject_cast<QPushButton *>(w))
                QCOMPARE(b->y(), row.y());
            else
                QVERIFY2(row.top() - w->geometry().bottom() > 4, qPrintable(w->objectName()));
        }
        // right() is the last column inside the row. In a box 200 wide, a row from 50 to 149
        // leaves 50 columns on the left and 200 - 1 - 149 = 50 on the right. One pixel of
        // difference is allowed, as an odd remainder cannot be halved.
        QVERIFY2(std::abs(row.left() - (box.width() - 1 - row.right())) <= 1,
                 qPrintable(QStringLiteral("row %1..%2 in %3")
                                .arg(row.left())
                                .arg(row.right())
                                .arg(box.width())));
    }

    void captions()
    {
        TMyMsgBox box;
        box.DoNotAskBox->setChecked(true);
        box.Prepare(QStringLiteral("x"), MsgKind::Confirmation, MsgButton::Yes | MsgButton::No,
                    true);
        QVERIFY(box.DoNotAskBox->isChecked()); // ticked state carries over
        QCOMPARE(box.DoNotAskBox->text(), QStringLiteral("No and do not ask me again "));
        QCOMPARE(box.YesBtn->text(), QStringLiteral(" Yes"));
        QCOMPARE(box.NoBtn->text(), QStringLiteral("  No"));
        // The same box is prepared again without the question, so the tick box shown by the first
        // call must go.
        box.Prepare(QStringLiteral("x"), MsgKind::Confirmation, MsgButton::Yes | MsgButton::No,
                    false);
        QVERIFY(box.DoNotAskBox->isHidden());
    }

    void answers_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("key"); // 0: the close box
        QTest::addColumn<MsgResult>("result");
        // Closing the window counts as Cancel even when the box offers no Cancel button.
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
        // Queued before ShowBox, it fires once the box runs its event loop. The lambda may capture
        // by reference because ShowBox returns before the locals go out of scope.
        QTimer::singleShot(0, &box, [&] {
            if (key)
                QTest::keyClick(&box, Qt::Key(key));
            else
                box.close();
        });
        QCOMPARE(box.ShowBox(QStringLiteral("question"), MsgKind::Warning,
                             MsgButtons::fromInt(mask), 0, false),
                 result);
    }

    void escapeWithoutCancelDoesNothing()
    {
        TMyMsgBox box;
        QTimer::singleShot(0, &box, [&] {
            QTest::keyClick(&box, Qt::Key_Escape);
            QVERIFY(box.isVisible());
            // Ends ShowBox, which would otherwise not return, and shows that the box still takes
            // an answer after the ignored key.
            box.NoBtn->click();
        });
        QCOMPARE(box.ShowBox(QStringLiteral("question"), MsgKind::Warning,
                             MsgButton::Yes | MsgButton::No, 0, false),
                 MsgResult::No);
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
