/*
 * Checks the parameter hint as HTML: OpenHint splits an argument list into items, HintHtml joins
 * them with the current one in bold, and StepHint moves the bold on by one. Item 0 is the blue
 * head with type, name and opening bracket; the parameters follow from item 1.
 */
#include "insight/codehint.h"

#include <QTest>

using namespace Quilor;

class TstCodeHint : public QObject
{
    Q_OBJECT

private slots:
    void items_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("parameters");
        QTest::newRow("two") << "(int a, int b)" << QStringList{"int a", "int b"};
        QTest::newRow("blanks around") << "(  int a ,int b  )" << QStringList{"int a", "int b"};
        QTest::newRow("void") << "(void)" << QStringList{"void"};
        // Empty brackets still give one parameter, an empty one, while an empty argument text
        // gives no items at all.
        QTest::newRow("empty brackets") << "()" << QStringList{""};
        QTest::newRow("no brackets") << "int a, char c" << QStringList{"int a", "char c"};
        // Every comma splits, even one of a function-pointer parameter.
        QTest::newRow("pointer to function")
            << "(void (*f)(int, int), int n)" << QStringList{"void (*f)(int", "int)", "int n"};
        QTest::newRow("markup in the source")
            << "(int a<b, char *s)" << QStringList{"int a&lt;b", "char *s"};
        QTest::newRow("no args") << "" << QStringList();
    }
    void items()
    {
        QFETCH(QString, args);
        QFETCH(QStringList, parameters);
        // The name f<g> holds markup signs, so the head has to come out escaped as well as the
        // parameters.
        const TchList hint = OpenHint(QStringLiteral("int"), QStringLiteral("f<g>"), args, 17);
        QCOMPARE(hint.OpenOffset, 17);
        QCOMPARE(hint.ParamIndex, 0);
        // Without items there is no head to index, so the row ends here.
        if (parameters.isEmpty()) {
            QVERIFY(hint.ItemsHtml.isEmpty());
            QCOMPARE(HintHtml(hint), QString());
            return;
        }
        QCOMPARE(hint.ItemsHtml.mid(1), parameters);
        QCOMPARE(hint.ItemsHtml[0],
                 QStringLiteral("<FONT color=\"clBlue\">int f&lt;g&gt; ( </FONT>"));
    }

    void boldFollowsTheCommas()
    {
        TchList hint = OpenHint(QStringLiteral("int"), QStringLiteral("add"),
                                QStringLiteral("(int a, int b)"), 0);
        const QString head = QStringLiteral("<FONT color=\"clBlue\">int add ( </FONT>");
        const QString tail = QStringLiteral("<FONT color=\"clBlue\"> )</FONT>");
        QCOMPARE(HintHtml(hint), head + "<b>int a</b>, int b" + tail);
        QVERIFY(StepHint(hint));
        QCOMPARE(HintHtml(hint), head + "int a, <b>int b</b>" + tail);
        // The second step passes the last parameter: the index becomes 2 and nothing is bold. A
        // third step returns false and leaves the index at 2.
        QVERIFY(StepHint(hint));
        QCOMPARE(HintHtml(hint), head + "int a, int b" + tail);
        QVERIFY(!StepHint(hint));
        QCOMPARE(hint.ParamIndex, 2);
    }
};

QTEST_APPLESS_MAIN(TstCodeHint)
#include "tst_codehint.moc"
