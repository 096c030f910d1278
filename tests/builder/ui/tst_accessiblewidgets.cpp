/*
 * Checks the names, descriptions and values that Qt's accessibility interfaces give for the build
 * progress form, its memory bars and the code hint box. Each test puts a widget into a known state
 * through its own methods and then reads it back as a screen reader would, without showing a
 * window.
 */
#include "builder/ui/compileprogressform.h"
#include "builder/ui/memorybar.h"
#include "insight/ui/codehintbox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using namespace Quilor;

namespace {

// The placeholder makes a missing interface visible in a failed comparison and avoids calling
// through null.
QString accessibleName(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

} // namespace

// What a screen reader reads from the widgets that paint or format their own text.
class TestAccessibleWidgets : public QObject
{
    Q_OBJECT

private slots:
    void progressValuesAreNamedAfterTheirCaptions()
    {
        TCompileProgressForm form;
        form.Start(QStringLiteral("Making"));
        BuildOutcome outcome;
        outcome.Text = QStringLiteral("Done, with errors.");
        outcome.ErrorCount = 3;
        outcome.WarningCount = 1;
        form.ShowResult(outcome);
        QCOMPARE(accessibleName(form.lblErr), QStringLiteral("Errors: 3"));
        QCOMPARE(accessibleName(form.lblWarn), QStringLiteral("Warnings: 1"));
        QCOMPARE(accessibleName(form.lblStatus), QStringLiteral("Status: Done, with errors."));

        MemoryReport report;
        report.HasDeviceInfo = true;
        // 512 of 2048 bytes are used, which gives the 25.0 % expected in the description.
        report.Program = {512, 2048};
        form.ShowMemoryReport(report);
        const QList<MemoryBar *> bars = form.findChildren<MemoryBar *>();
        QVERIFY(!bars.isEmpty());
        // The form may hold several bars, so the right one is picked by the accessible name under
        // test; a wrong name leaves the pointer null and fails the check below.
        MemoryBar *program = nullptr;
        for (MemoryBar *bar : bars)
            if (accessibleName(bar) == u"Program:")
                program = bar;
        QVERIFY(program);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(program);
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("25.0 % of 2048 bytes"));

        form.ShowProgress(QStringLiteral("Writing"), 40);
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form.ProgressBar);
        QVERIFY(bar && bar->valueInterface());
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 40);
        QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 100);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Progress"));

        for (QAbstractButton *button : form.findChildren<QAbstractButton *>())
            QVERIFY2(!accessibleName(button).isEmpty(), qPrintable(button->objectName()));
    }

    void hintBoxReadsWithoutMarkup_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("bold argument") << "int <b>delay</b>(<b>int ms</b>)"
                                       << "int delay(int ms)";
        // Tags vanish, the entity is decoded after that, and the line break becomes a space so
        // that the words stay apart.
        QTest::newRow("colour and escaped text") << "<font color=\"clNavy\">a &lt; b</font><br>next"
                                                 << "a < b next";
    }
    void hintBoxReadsWithoutMarkup()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QWidget panel;
        CodeHintBox box(&panel);
        box.SetHintHtml(html);
        QCOMPARE(accessibleName(&box), plain);
        box.Clear();
        // Only the absence of the old hint is required; what an empty box is called is left open.
        QVERIFY(!accessibleName(&box).contains(plain));
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestAccessibleWidgets)
#include "tst_accessiblewidgets.moc"
