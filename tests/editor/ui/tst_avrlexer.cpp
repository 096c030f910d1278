/*
 * Checks the syntax styles that AvrLexer puts into a QScintilla editor, and the choice of lexer by
 * file name. The tests load a text, have Scintilla style it whole, in pieces or after edits, then
 * read style bytes and line states back and compare them with expected runs, with golden files or
 * with a fresh editor styled in one go. States are compared along with styles because they decide
 * how far the lexer restyles after an edit. A text has to be styled through SCI_COLOURISE before
 * its styles are read, as nothing here paints the editors.
 */
#include "editor/ui/avrlexer.h"
#include "editor/ui/highlighters.h"
#include "support/testsupport.h"

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QRandomGenerator>
#include <QTest>

using namespace Quilor;

namespace {

// Styles what is not styled yet, as painting would (colourising from 0 would restyle it all).
void StyleAll(QsciScintilla &editor)
{
    const long endStyled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, endStyled, -1);
}

// Runs of one style as "Attribute name[text]", line ends left out.
QString StyleRuns(QsciScintilla &editor, AvrLexer &lexer)
{
    // Scintilla counts positions in bytes, so the text is taken as UTF-8 to make index i fit
    // SCI_GETSTYLEAT; é takes two.
    const QByteArray text = editor.text().toUtf8();
    QStringList runs;
    int runStart = 0;
    for (int i = 1; i <= text.size(); ++i) {
        const int style = int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, runStart));
        if (i < text.size() && text[i] != '\n' &&
            int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, i)) == style &&
            text[runStart] != '\n')
            continue;
        const QByteArray run = text.mid(runStart, i - runStart);
        // Runs of nothing but blanks are dropped, which keeps the expected strings short and
        // leaves a lone CR out too.
        if (run != "\n" && !run.trimmed().isEmpty())
            runs << lexer.description(style) + u'[' + QString::fromUtf8(run) + u']';
        runStart = i;
    }
    return runs.join(u' ');
}

// One byte of style for each byte of text, then the line states in decimal with commas, for
// comparing two editors that hold the same text. The states are included because a wrong one may
// leave the present styles right and only mislead the restyling after a later edit.
QByteArray StylesAndStates(QsciScintilla &editor)
{
    QByteArray out;
    const int length = int(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    for (int i = 0; i < length; ++i)
        out += char(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, i));
    for (int line = 0; line < editor.lines(); ++line)
        out += QByteArray::number(
                   int(editor.SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line))) +
               ',';
    return out;
}

// Every line as its state, a tab and its runs of one style, line end included, as
// "Name(style)[text]" with CR and LF written \r and \n: all a golden file needs to pin every byte.
QByteArray StyleDump(QsciScintilla &editor, AvrLexer &lexer)
{
    QByteArray out;
    for (int line = 0; line < editor.lines(); ++line) {
        const int from = int(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        const int to =
            line + 1 < editor.lines()
                ? int(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1))
                : int(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        out += QByteArray::number(
                   int(editor.SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line))) +
               '\t';
        const QByteArray text = editor.text(line).toUtf8();
        // Offsets here count from the start of the line; from turns them into document positions.
        // An empty last line has no runs and gives just its state and the tab.
        for (int runStart = 0, i = 1; i <= to - from; ++i) {
            const int style =
                int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, from + runStart));
            if (i < to - from &&
                int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, from + i)) == style)
                continue;
            QByteArray run = text.mid(runStart, i - runStart);
            run.replace('\r', "\\r").replace('\n', "\\n");
            out += lexer.description(style).toUtf8() + '(' + QByteArray::number(style) + ")[" +
                   run + "] ";
            runStart = i;
        }
        out += '\n';
    }
    return out;
}

// A lexer of the mode on a new editor holding the text.
AvrLexer *Attach(QsciScintilla &editor, AvrLexer::Mode mode, const QByteArray &text)
{
    // UTF-8 is switched on before the text goes in, so byte positions match the bytes passed here.
    // The lexer is created with the editor as its owner; callers use the pointer only while the
    // editor lives and do not delete it.
    editor.setUtf8(true);
    auto *lexer = new AvrLexer(mode, nullptr, nullptr, nullptr, &editor);
    editor.setLexer(lexer);
    editor.setText(QString::fromUtf8(text));
    return lexer;
}

// Styles from where the styles end in steps of the given sizes, taken in turn, as painting and
// scrolling ask for them: the steps end in the middle of lines and of UTF-8 characters.
void StyleInSteps(QsciScintilla &editor, std::initializer_list<int> steps)
{
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Each turn reads the styled end again instead of adding up steps, so a request starts where
    // styling really stopped. The list needs at least one step and each must be above zero, or the
    // loop gets nowhere.
    for (auto step = steps.begin();; ++step) {
        if (step == steps.end())
            step = steps.begin();
        const long endStyled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        if (endStyled >= length)
            return;
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, endStyled,
                             qMin(length, endStyled + *step));
    }
}

QByteArray Fixture()
{
    QByteArray text;
    for (int i = 0; i < 60; ++i) {
        text += "int f" + QByteArray::number(i) + "(void) { return 0x" + QByteArray::number(i, 16) +
                "; } // line\n";
        if (i == 20)
            text += "x\n/* open\nclosed */ y\n";
        if (i == 40)
            text += "asm volatile(\"ldi r16, 1\nout PORTB, r16\" ::);\n#define A \\\n  B\n";
    }
    return text;
}

} // namespace

class TestAvrLexer : public QObject
{
    Q_OBJECT
private slots:
    void stylesFollowTheScanners_data();
    void stylesFollowTheScanners();
    void editsRestyleOnlyWhatChanged_data();
    void editsRestyleOnlyWhatChanged();
    void randomEditsMatchFreshStyling();
    void stylesDoNotDependOnHowTheyAreAsked_data();
    void stylesDoNotDependOnHowTheyAreAsked();
    void sharedAttributesRepaintEveryEditor();
    void highlighterByFileName_data();
    void highlighterByFileName();
};

void TestAvrLexer::stylesFollowTheScanners_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // One state per line, read once the whole text is styled: in the rows below it is 1 on a line
    // that ends inside a comment, 11 on one whose #define goes on, and 0 where nothing stays open.
    QTest::addColumn<QList<int>>("lineStates");
    QTest::newRow("C with assembler")
        << int(AvrLexer::Mode::CWithAssembler)
        << "int é = 0x1F; // c\r\n  asm volatile(\"sei\"::);\n/* a\n\nb */ 1.5"
        << "\"C\" Keyword[int] Illegal Char[é] Symbol[=] Hexadecimal[0x1F] Symbol[;] Comment[// c] "
           "Marker[asm volatile(\"] AVR Instruction[sei] Marker[\"::)] Symbol[;] Comment[/* a] "
           "Comment[b */] Float[1.5]"
        << QList<int>{0, 0, 1, 1, 0};
    QTest::newRow("C alone") << int(AvrLexer::Mode::C) << "asm(\"sei\");\n#define A \\\n  B"
                             << "\"C\" Keyword[asm] Symbol[(] String[\"sei\"] Symbol[);] "
                                "Preprocessor[#define A \\] Preprocessor[  B]"
                             << QList<int>{0, 11, 0};
    // Each of Scintilla's line ends, a lone CR too, ends the line for the scanners.
    QTest::newRow("every kind of line end")
        << int(AvrLexer::Mode::CWithAssembler) << "/* a\rb */ x\r\n// c\n\r'd'\r\r\n1"
        << "Comment[/* a] Comment[b */] Identifier[x] Comment[// c] Character['d'] Number[1]"
        << QList<int>{1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("assembler")
        << int(AvrLexer::Mode::Assembler) << "loop: ldi r16, 0xFF ; c\n.text /* a\nb */"
        << "Identifier - Asm[loop:] AVR Instruction[ldi] AVR Processor Register[r16] "
           "Identifier - Asm[,] Hexadecimal[0xFF] Comment[; c] Assembler Direcive[.text] "
           "Comment[/* a] Comment[b */]"
        << QList<int>{0, 1, 0};
}

void TestAvrLexer::stylesFollowTheScanners()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QList<int>, lineStates);
    QsciScintilla editor;
    editor.setUtf8(true);
    auto *lexer = new AvrLexer(AvrLexer::Mode(mode), nullptr, nullptr, nullptr, &editor);
    editor.setLexer(lexer);
    editor.setText(text);
    StyleAll(editor);
    QCOMPARE(StyleRuns(editor, *lexer), expected);
    QList<int> states;
    for (int line = 0; line < editor.lines(); ++line)
        states << int(editor.SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line));
    QCOMPARE(states, lineStates);
}

void TestAvrLexer::editsRestyleOnlyWhatChanged_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("deleteLength");
    QTest::addColumn<QByteArray>("insert");
    QTest::addColumn<int>("expectedLines"); // -1: styling goes on past the edit
    QTest::newRow("letter at the top") << 0 << 0 << 0 << QByteArray("x") << 1;
    QTest::newRow("line end in the middle") << 30 << 3 << 0 << QByteArray("\n") << 2;
    QTest::newRow("pasted lines") << 10 << 0 << 0 << QByteArray("a\nb\nc\n") << 4;
    QTest::newRow("line joined") << 5 << 0 << 1 << QByteArray() << 1;
    QTest::newRow("lines deleted") << 5 << 0 << 60 << QByteArray() << 1;
    QTest::newRow("comment opened at the top") << 0 << 0 << 0 << QByteArray("/*") << -1;
    QTest::newRow("comment opener deleted across a line end") << 21 << 1 << 3 << QByteArray() << -1;
    // Column 14 is the closing quote after "out PORTB, r16".
    QTest::newRow("assembler end removed") << 45 << 14 << 1 << QByteArray() << -1;
    QTest::newRow("comment opener replaced") << 22 << 0 << 2 << QByteArray("//") << -1;
    QTest::newRow("continuation removed") << 46 << 10 << 1 << QByteArray() << -1;
}

// Each edit restyles the edited lines and then only while line states differ from before, and
// the result equals styling the edited text from scratch.
void TestAvrLexer::editsRestyleOnlyWhatChanged()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, deleteLength);
    QFETCH(QByteArray, insert);
    QFETCH(int, expectedLines);

    QsciScintilla editor;
    editor.setUtf8(true);
    auto *lexer = new AvrLexer(AvrLexer::Mode::CWithAssembler, nullptr, nullptr, nullptr, &editor);
    editor.setLexer(lexer);
    editor.setText(QString::fromUtf8(Fixture()));
    StyleAll(editor);

    // linesScanned is a running total, so the first styling has to be taken off.
    const qint64 before = lexer->linesScanned();
    const int pos = int(editor.positionFromLineIndex(line, column));
    if (deleteLength > 0)
        editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, pos, deleteLength);
    if (!insert.isEmpty())
        editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, pos, insert.constData());
    StyleAll(editor);
    const qint64 scanned = lexer->linesScanned() - before;

    QsciScintilla fresh;
    fresh.setUtf8(true);
    fresh.setLexer(new AvrLexer(AvrLexer::Mode::CWithAssembler, nullptr, nullptr, nullptr, &fresh));
    fresh.setText(editor.text());
    StyleAll(fresh);
    QCOMPARE(StylesAndStates(editor), StylesAndStates(fresh));
    if (expectedLines >= 0)
        QCOMPARE(scanned, qint64(expectedLines));
    else
        QVERIFY(scanned > 1);
}

// Edits of the characters that open and close ranges, with partial styling in between as
// painting does it, must always leave the styles a fresh styling gives.
void TestAvrLexer::randomEditsMatchFreshStyling()
{
    static const char *const pieces[] = {"/*",  "*/", "\"", "\\", "\n",   "#", "asm(\"",
                                         "\")", "x",  " ",  "//", "\n\n", "'", "nop\n"};
    // The fixed seed gives the same edits on every run, so a failure can be repeated.
    QRandomGenerator random(8);
    for (auto mode :
         {AvrLexer::Mode::CWithAssembler, AvrLexer::Mode::C, AvrLexer::Mode::Assembler}) {
        QsciScintilla editor;
        editor.setUtf8(true);
        editor.setLexer(new AvrLexer(mode, nullptr, nullptr, nullptr, &editor));
        editor.setText(QString::fromUtf8(Fixture()));
        StyleAll(editor);
        for (int round = 0; round < 300; ++round) {
            const int length = int(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            // The bound is exclusive, so length + 1 allows an insertion at the very end; a
            // deletion there has nothing to take and becomes an insertion.
            const int pos = int(random.bounded(length + 1));
            if (random.bounded(3) == 0 && pos < length) {
                editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, pos,
                                     qMin(int(random.bounded(1, 6)), length - pos));
            } else {
                editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, pos,
                                     pieces[random.bounded(int(std::size(pieces)))]);
            }
            const long endStyled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
            const int newLength = int(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            // Asks for 0 to 399 bytes more, cut at the end of the text, so the next edit can meet
            // a document that is styled in part.
            editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, endStyled,
                                 qMin(newLength, int(endStyled) + int(random.bounded(400))));
            // Comparing after rounds 9, 19 and so on to 299 lets ten edits pile up on partial
            // styling before the full one.
            if (round % 10 != 9)
                continue;
            StyleAll(editor);
            QsciScintilla fresh;
            fresh.setUtf8(true);
            fresh.setLexer(new AvrLexer(mode, nullptr, nullptr, nullptr, &fresh));
            fresh.setText(editor.text());
            StyleAll(fresh);
            QCOMPARE(StylesAndStates(editor), StylesAndStates(fresh));
        }
    }
}

void TestAvrLexer::stylesDoNotDependOnHowTheyAreAsked_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("golden");
    QTest::newRow("C with assembler") << int(AvrLexer::Mode::CWithAssembler) << "fixture.c"
                                      << "fixture.c.styles";
    QTest::newRow("C alone") << int(AvrLexer::Mode::C) << "fixture.c"
                             << "fixture.c.c-styles";
    QTest::newRow("assembler") << int(AvrLexer::Mode::Assembler) << "fixture.s"
                               << "fixture.s.styles";
}

// Styled in one pass, the fixture gives its golden styles and line states; styled in pieces,
// and styled again after edits that open and close ranges and are then taken back, it gives the
// same bytes.
void TestAvrLexer::stylesDoNotDependOnHowTheyAreAsked()
{
    QFETCH(int, mode);
    QFETCH(QString, fixture);
    QFETCH(QString, golden);
    const QByteArray text = Test::readBytes(Test::dataPath(u"avrlexer/"_qs + fixture));

    QsciScintilla onePass;
    AvrLexer *lexer = Attach(onePass, AvrLexer::Mode(mode), text);
    StyleAll(onePass);
    const QByteArray expected = StyleDump(onePass, *lexer);
    // A deliberate change of the styles has to be matched by new golden files, since the text,
    // style numbers and line states are all in them.
    QCOMPARE(expected, Test::readBytes(Test::dataPath(u"avrlexer/"_qs + golden)));

    QsciScintilla pieces;
    AvrLexer *piecesLexer = Attach(pieces, AvrLexer::Mode(mode), text);
    StyleInSteps(pieces, {1, 7, 2, 40, 13, 3});
    QCOMPARE(StyleDump(pieces, *piecesLexer), expected);

    QsciScintilla edited;
    AvrLexer *editedLexer = Attach(edited, AvrLexer::Mode(mode), text);
    StyleInSteps(edited, {25});
    // Each edit is styled a little, then taken back, and only a later part of the text is asked
    // for before the next one.
    for (const QByteArray &insert : {QByteArray("x"), QByteArray("/*"), QByteArray("\"\n"),
                                     QByteArray("asm(\""), QByteArray("\\"), QByteArray("*/")}) {
        for (int line : {0, 2, 5, 11, 16, 23}) {
            if (line >= edited.lines())
                continue;
            const long pos = edited.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
            edited.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, pos, insert.constData());
            // Styles on to the end of the text in steps of nine bytes, so the states that the
            // insert changes further down are stored before it is taken out again.
            StyleInSteps(edited, {9});
            edited.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, pos, insert.size());
            const long endStyled = edited.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
            // Stops five bytes short of the end, which leaves the tail for the next round or for
            // the last StyleAll.
            edited.SendScintilla(QsciScintillaBase::SCI_COLOURISE, endStyled,
                                 edited.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) - 5);
        }
    }
    StyleAll(edited);
    // Shows first that the edits were taken back in full; otherwise a difference in the dump could
    // come from the text.
    QCOMPARE(edited.text().toUtf8(), text);
    QCOMPARE(StyleDump(edited, *editedLexer), expected);
}

void TestAvrLexer::sharedAttributesRepaintEveryEditor()
{
    // Declared before the editors so that they are destroyed after them, as the lexers are given
    // pointers to them through settings.
    HighlightAttributes c(HighlightLanguage::AvrC), assembler(HighlightLanguage::AvrAsm),
        marker(HighlightLanguage::Marker);
    const HighlighterSettings settings{&c, &assembler, &marker, true};
    QsciScintilla one, two;
    for (QsciScintilla *e : {&one, &two}) {
        e->setUtf8(true);
        e->setLexer(CreateHighlighter(QStringLiteral("main.c"), settings, e));
        e->setText(QStringLiteral("/* c */ x"));
        StyleAll(*e);
    }
    QVERIFY(one.lexer() != two.lexer());
    HighlightAttribute look = c.at(AvrCAttr::Comment);
    look.foreground = 0x0000FF; // red
    c.setAttribute(AvrCAttr::Comment, look);
    // No styling call comes before these checks: the style bytes stay as they were, and changing
    // the shared attributes alone has to bring the new colour into both editors. Bold and italic
    // come from the copied look and are unchanged.
    for (QsciScintilla *e : {&one, &two}) {
        QCOMPARE(int(e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0)),
                 AvrLexer::CStyleBase + AvrCAttr::Comment);
        QCOMPARE(int(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE,
                                      AvrLexer::CStyleBase + AvrCAttr::Comment)),
                 0x0000FF);
        QVERIFY(!e->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD,
                                  AvrLexer::CStyleBase + AvrCAttr::Comment));
        QVERIFY(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC,
                                 AvrLexer::CStyleBase + AvrCAttr::Comment));
    }
}

// The case of the extension does not matter in IO.H, and the inline assembler setting decides
// between the two C modes.
void TestAvrLexer::highlighterByFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("inlineAsm");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C source") << "/p/main.c" << true << "C with assembler";
    QTest::newRow("header, upper case") << "IO.H" << true << "C with assembler";
    QTest::newRow("inline assembler off") << "main.c" << false << "C";
    QTest::newRow("assembler") << "start.S" << true << "assembler";
    QTest::newRow("project file") << "blink.qlr" << true << "XML";
    QTest::newRow("makefile") << "blink.qlm" << true << "none";
    QTest::newRow("no extension") << "main" << true << "none";
    QTest::newRow("include file") << "defs.inc" << true << "none";
}

void TestAvrLexer::highlighterByFileName()
{
    QFETCH(QString, fileName);
    QFETCH(bool, inlineAsm);
    QFETCH(QString, expected);
    QObject owner;
    HighlighterSettings settings;
    settings.highlightInlineAsm = inlineAsm;
    QsciLexer *lexer = CreateHighlighter(fileName, settings, &owner);
    // Stays for a null lexer, on which both casts give null, as well as for a lexer of another
    // class.
    QString got = QStringLiteral("none");
    if (auto *avr = qobject_cast<AvrLexer *>(lexer)) {
        got = avr->mode() == AvrLexer::Mode::C           ? QStringLiteral("C")
              : avr->mode() == AvrLexer::Mode::Assembler ? QStringLiteral("assembler")
                                                         : QStringLiteral("C with assembler");
    } else if (qobject_cast<QsciLexerXML *>(lexer)) {
        got = QStringLiteral("XML");
    }
    QCOMPARE(got, expected);
}

// Editors are widgets and need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestAvrLexer)
#include "tst_avrlexer.moc"
