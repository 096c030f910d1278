/*
 * Checks the guess of a text's indentation from its lines. Each row pairs a text with the expected
 * style, or with an empty optional where no line gives a hint, and detect compares the two as
 * whole optionals.
 */
#include "editor/indentstyle.h"

#include <QTest>

using namespace Quilor;

// Lets QTest carry the type in a data column. The macro has to stand outside any namespace and
// before the first use, so the type is spelled in full.
Q_DECLARE_METATYPE(std::optional<Quilor::IndentStyle>)

class TstIndentStyle : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
};

void TstIndentStyle::detect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<IndentStyle>>("style");
    const std::optional<IndentStyle> tabs = IndentStyle{};
    const auto spaces = [](int width) {
        return std::optional(IndentStyle{false, width});
    };

    QTest::newRow("tabs") << "int f()\n{\n\treturn 1;\n}\n" << tabs;
    QTest::newRow("four spaces") << "int f()\n{\n    if (x) {\n        y();\n    }\n}\n"
                                 << spaces(4);
    QTest::newRow("two spaces, CR LF") << "void f()\r\n{\r\n  g();\r\n}\r\n" << spaces(2);
    QTest::newRow("deeper alignment keeps the step")
        << "void f()\n{\n    g(1,\n      2);\n    h();\n}\n"
        << spaces(4);
    QTest::newRow("nothing indented") << "int x;\n\nint y;\n" << std::optional<IndentStyle>();
    QTest::newRow("blank lines of blanks only") << "int x;\n    \n\t\nint y;\n"
                                                << std::optional<IndentStyle>();
    // The two comment lines with two blanks would outvote the single tab line if they counted.
    QTest::newRow("block comment does not count")
        << "/*\n  Copyright\n  Someone\n */\nvoid f()\n{\n\tg();\n}\n"
        << tabs;
    QTest::newRow("comment stars do not count") << "/**\n * Doc\n */\nvoid f()\n{\n    g();\n}\n"
                                                << spaces(4);
    QTest::newRow("spaces after a tab align") << "void f()\n{\n\t  g();\n}\n" << tabs;
    QTest::newRow("most lines decide") << "{\n  a;\n\tb;\n\tc;\n}\n" << tabs;
    QTest::newRow("a wide first step is capped") << "{\n                x;\n}\n" << spaces(8);
    // Over the whole text spaces would win by 30 lines to 20.
    QTest::newRow("only the first lines count")
        << "{\n" + QString("\tx;\n").repeated(20) + QString("  y;\n").repeated(30) + "}\n"
        << tabs;
}

void TstIndentStyle::detect()
{
    QFETCH(QString, text);
    QFETCH(std::optional<IndentStyle>, style);
    QCOMPARE(DetectIndentStyle(text), style);
}

QTEST_APPLESS_MAIN(TstIndentStyle)
#include "tst_indentstyle.moc"
