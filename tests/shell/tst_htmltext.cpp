/*
 * Pins down two conversions of the program's own HTML dialect, each as a table of input and
 * expected output. HtmlToRichText turns colour names, numbered pictures, indents and line breaks
 * into markup that Qt can show, and leaves the rest as written. HtmlToPlainText drops the tags and
 * decodes the entities. The comparisons are exact, so the case of tags, the quotes and the spacing
 * count as well.
 */
#include "shell/htmltext.h"

#include <QtTest>

using namespace Quilor;

class TestHtmlText : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("rich");
        // Only the colour value is replaced: the case of the tags stays, and a value without
        // quotes gets none.
        QTest::newRow("colour names in any case")
            << "<FONT color=\"clRed\">a</FONT><font color=\"clnavy\">b</font><font color=CLGREEN>"
            << "<FONT color=\"#ff0000\">a</FONT><font color=\"#000080\">b</font><font "
               "color=#008000>";
        QTest::newRow("colour word outside a tag stays") << "clRed <b>x</b>"
                                                         << "clRed <b>x</b>";
        // A name that is not known passes through unchanged and raises no error.
        QTest::newRow("unknown colour name stays") << "<font color=\"clMoss\">"
                                                   << "<font color=\"clMoss\">";
        // Each of the pairs \r\n and \n\r counts as one break, as does a lone \n or \r. Only
        // \r\n\r\n gives two.
        QTest::newRow("line breaks") << "a\r\nb\n\rc\nd\re\r\n\r\nf"
                                     << "a<br>b<br>c<br>d<br>e<br><br>f";
        QTest::newRow("picture") << "<IMG src=\"idx:26\"> Include"
                                 << "<img src=\":/icons/main/26.svg\" width=\"16\" height=\"16\" "
                                    "style=\"vertical-align: middle\"> Include";
        // The whole tag goes, so that no broken picture is shown.
        QTest::newRow("picture without file is dropped") << "<IMG src=\"idx:3\">x"
                                                         << "x";
        // The indent becomes a table row: what stands before it fills a cell 100 wide, and the
        // rest goes into the next one. Picture 0 also shows that file names have two digits.
        QTest::newRow("indent")
            << "<IMG src=\"idx:0\"> blink<ind=\"100\"><font color=\"clgreen\">blink.qlr</font>"
            << "<table cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"100\"><img "
               "src=\":/icons/main/00.svg\" width=\"16\" height=\"16\" style=\"vertical-align: "
               "middle\"> blink</td><td><font color=\"#008000\">blink.qlr</font></td></tr></table>";
        // Tags still open at the end of a paragraph are closed there, innermost first, and opened
        // again in the next with their attributes. The u element is already closed and is not
        // repeated.
        QTest::newRow("bold and colour run on into the next paragraph")
            << "<p><FONT color=\"clNavy\"><b>It is <u>x</u> create</p><p>a cache.</b></FONT></p>"
            << "<p><FONT color=\"#000080\"><b>It is <u>x</u> create</b></font></p><p><FONT "
               "color=\"#000080\"><b>a cache.</b></FONT></p>";
        // Here b is closed in time, so only the font runs on, and its missing end tag is added
        // before the last paragraph closes.
        QTest::newRow("a colour left open runs to the end")
            << "<p><FONT color=\"clNavy\"><b>Do?</b></p><P>x</p>"
            << "<p><FONT color=\"#000080\"><b>Do?</b></font></p><P><FONT "
               "color=\"#000080\">x</font></p>";
        QTest::newRow("closed paragraphs stay as they are") << "<p><b>a</b></p><p>b</p>"
                                                            << "<p><b>a</b></p><p>b</p>";
    }
    void conversion()
    {
        QFETCH(QString, html);
        QFETCH(QString, rich);
        QCOMPARE(HtmlToRichText(html), rich);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("tree caption with picture, bold and link")
            << "<IMG src=\"idx:16\"> <b>main.c</b> <a href=\"open\">(open)</a>"
            << "main.c (open)";
        // An end and a start of paragraphs side by side make one space, not two, and there is none
        // at the beginning.
        QTest::newRow("line breaks and paragraphs become spaces")
            << "<p>Errors:</p><p>3</p>a<br>b\r\nc"
            << "Errors: 3 a b c";
        // &amp;lt; gives the text &lt; and is not decoded a second time into a bare <.
        QTest::newRow("entities decoded once")
            << "a &lt;b&gt; &amp;lt; &quot;x&quot;&nbsp;&#65;&#x42;"
            << "a <b> &lt; \"x\" AB";
        QTest::newRow("stray < and & stay text") << "x < y & z, a<b, &unknown;"
                                                 << "x < y & z, a<b, &unknown;";
        // The indent leaves a space behind, while the comment joins its neighbours directly.
        QTest::newRow("comment and indent tag dropped") << "a<!-- note -->b<ind=\"100\">c"
                                                        << "ab c";
        // D800 is a surrogate, and 1114112 is one past the last code point, 1114111. Neither is a
        // character.
        QTest::newRow("invalid code point dropped") << "a&#xD800;&#1114112;b"
                                                    << "ab";
    }
    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(HtmlToPlainText(html), plain);
    }
};

QTEST_APPLESS_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
