// Scanning speed of the AVR C and assembler scanners, and what the editor lexer does on a large
// file: first paint, the number of lines restyled by typing at the top, and the first Ctrl+End on
// 500 000 lines until the end has been painted (bench/bench_keyrepaint.sh times the same in the
// whole program beside Geany).
//
//   build/bench/bench_highlight [io-header] [c-source] [asm-source]
//
// Defaults: the ATmega128 header of the avr-libc beside the avr-gcc on PATH, bench/data/sample.c,
// bench/data/sample.s (in the source tree). Each text is repeated to 20 MB and scanned line by
// line; the best of three runs counts.

#include "benchsupport.h"
#include "editor/asmincscheme.h"
#include "editor/asmscanner.h"
#include "editor/avrcscanner.h"
#include "editor/ui/avrlexer.h"
#include "editor/ui/characterindex.h"
#include "shell/toolchain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include <cstdio>
#include <cstring>

using namespace Quilor;

namespace {

// Each input text is grown to a common size and walked line by line through three scanners, with
// the state returned for one line handed to the next as a plain int. One very long line then goes
// through the combined C and assembler scheme alone. Last, a real editor widget gets a long file
// and small insertions, and the lexer's running count of scanned lines tells how far each change
// spread. The scanner part needs no widget, while the editor part needs the QApplication made in
// main.
constexpr qsizetype TargetBytes = 20 * 1024 * 1024;

// Ends the process with status 2 when the file cannot be opened, so callers use the result without
// checking it.
QByteArray ReadOrDie(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return f.readAll();
}

// The source's lines repeated to `count` lines.
QByteArray RepeatLines(const QByteArray &source, int count)
{
    QByteArray text;
    const QList<QByteArray> sourceLines = source.split('\n');
    for (int lines = 0; lines < count;) {
        for (const QByteArray &l : sourceLines) {
            if (lines == count)
                break;
            text += l;
            text += '\n';
            ++lines;
        }
    }
    return text;
}

QByteArray Repeat(const QByteArray &text)
{
    QByteArray out;
    // The last copy starts below TargetBytes and so overshoots by less than one text; with that
    // much room reserved, appending does not reallocate. The text must hold at least one byte,
    // since the loop ends only by growing.
    out.reserve(TargetBytes + text.size());
    while (out.size() < TargetBytes)
        out += text;
    return out;
}

// Calls scan(line, length, state) -> state for every line (line ends removed); gives MB/s.
template <typename Scan> double Measure(const QByteArray &text, Scan scan, qint64 &tokens)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const char *p = text.constData();
        const char *end = p + text.size();
        int state = 0;
        // Cleared for each run, so the caller gets the count of one pass and not the sum of three.
        tokens = 0;
        while (p < end) {
            // A last line without a line feed gives null here; the line then reaches to the end of
            // the text and p is set there, which ends the loop.
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            const char *lineEnd = nl ? nl : end;
            int length = int(lineEnd - p);
            // With CRLF text "ab\r\n" has length 3 up to the line feed and is cut to 2. The speed
            // still counts the line ends, as it divides the whole text size by the time.
            if (length > 0 && p[length - 1] == '\r')
                --length;
            state = scan(p, length, state, tokens);
            p = nl ? nl + 1 : end;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        best = qMax(best, double(text.size()) / (1024.0 * 1024.0) / seconds);
    }
    return best;
}

void ScannerFigures(const char *label, const QByteArray &text)
{
    AvrCScanner c;
    AsmScanner a;
    AsmInCScheme scheme;
    qint64 cTokens = 0, aTokens = 0, sTokens = 0;
    const double cSpeed = Measure(
        text,
        [&](const char *line, int length, int state, qint64 &n) {
            for (c.startLine(line, length, state); !c.atEnd(); c.next())
                ++n;
            return c.rangeState();
        },
        cTokens);
    const double aSpeed = Measure(
        text,
        [&](const char *line, int length, int state, qint64 &n) {
            for (a.startLine(line, length, state); !a.atEnd(); a.next())
                ++n;
            return a.rangeState();
        },
        aTokens);
    const double sSpeed = Measure(
        text,
        [&](const char *line, int length, int state, qint64 &n) {
            // As the editor's lexer takes them: one at a time, none kept.
            return scheme.scanLine(line, length, state, [&n](const AsmInCScheme::Token &) { ++n; });
        },
        sTokens);
    std::printf("%-10s %5.1f MB  C scanner %7.1f MB/s (%lld tokens)  asm scanner %7.1f MB/s  "
                "C with asm %7.1f MB/s\n",
                label, double(text.size()) / (1024.0 * 1024.0), cSpeed,
                static_cast<long long>(cTokens), aSpeed, sSpeed);
}

// A generated file may hold a whole program on one line: the scheme must stay linear in it.
void LongLineFigure()
{
    QByteArray line;
    // Each block is 12 characters, so the line has 120000 bytes and is printed as 117 KB.
    for (int i = 0; i < 10000; ++i)
        line += "asm(\"nop\"); ";
    AsmInCScheme scheme;
    QList<AsmInCScheme::Token> tokens;
    QElapsedTimer timer;
    timer.start();
    scheme.scanLine(line.constData(), int(line.size()), 0, tokens);
    std::printf("one %lld KB line with 10000 inline assembler blocks, C with asm: %.1f ms\n",
                static_cast<long long>(line.size() / 1024), double(timer.nsecsElapsed()) / 1e6);
}

void EditorFigures(const QByteArray &source)
{
    const QByteArray text = RepeatLines(source, 50000);
    QsciScintilla editor;
    editor.setUtf8(true);
    auto *lexer = new AvrLexer(AvrLexer::Mode::CWithAssembler, nullptr, nullptr, nullptr, &editor);
    editor.setLexer(lexer);
    editor.resize(900, 700);
    editor.show();

    QElapsedTimer timer;
    timer.start();
    editor.setText(QString::fromUtf8(text));
    editor.grab(); // paints, which styles what is visible
    const double firstPaint = double(timer.nsecsElapsed()) / 1e6;
    std::printf("50000-line C file, C with asm: set text and first paint %.1f ms, %lld lines "
                "styled\n",
                firstPaint, static_cast<long long>(lexer->linesScanned()));

    const auto type = [&](const char *what, const char *insert) {
        const qint64 before = lexer->linesScanned();
        QElapsedTimer t;
        t.start();
        editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, insert);
        editor.grab();
        std::printf("  typing %-38s restyles %6lld lines, %.2f ms with the repaint\n", what,
                    static_cast<long long>(lexer->linesScanned() - before),
                    double(t.nsecsElapsed()) / 1e6);
    };
    type("a letter at the top", "x");
    type("another letter", "y");
    type("a line end", "\n");
    type("\"/*\" at the top (all states change)", "/*");
    type("\"*/\" closing it again", "*/");
    type("a letter after that", "z");
    // Scroll through the whole file once so every line is styled, then type at the top again.
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE,
                         editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), -1);
    type("a letter with all lines styled", "w");
}

// The first Ctrl+End in a freshly opened file styles every line before the end can be painted;
// the median of a few fresh editors.
void FirstJumpToEnd(const QByteArray &source)
{
    const QString text = QString::fromUtf8(RepeatLines(source, 500000));
    std::vector<double> handled, painted;
    for (int round = 0; round < 5; ++round) {
        QsciScintilla editor;
        editor.setUtf8(true);
        editor.setLexer(
            new AvrLexer(AvrLexer::Mode::CWithAssembler, nullptr, nullptr, nullptr, &editor));
        editor.resize(900, 700);
        editor.show();
        editor.setText(text);
        PaintCounter paints;
        editor.viewport()->installEventFilter(&paints);
        editor.setFocus();
        while (paints.paints == 0)
            QApplication::processEvents();
        // As the program's edit control does once a text has been shown.
        MakeCharacterIndex(&editor);
        const int before = paints.paints;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(&editor, &press);
        handled.push_back(double(timer.nsecsElapsed()) / 1e6);
        while (paints.paints == before)
            QApplication::processEvents();
        painted.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) !=
            editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
            std::fprintf(stderr, "the end was painted unstyled\n");
    }
    // The key's handling is where the styling happens; the paint after it is the control's own.
    std::printf("500000-line C file, C with asm: first Ctrl+End, median %.1f ms to the key handled "
                "(styling), %.1f ms to the end painted (target <= 100 ms)\n",
                Median(handled), Median(painted));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList includes = IncludeFoldersOf(ToolChainOnPath(qEnvironmentVariable("PATH")));
    const QString header = args.size() > 1      ? args.at(1)
                           : includes.isEmpty() ? QString()
                                                : includes.first() + QStringLiteral("avr/iom128.h");
    if (header.isEmpty()) {
        std::fprintf(stderr, "no avr-gcc on PATH: name the io header (apt-get install avr-libc)\n");
        return 2;
    }
    const QString source =
        args.size() > 2 ? args.at(2) : QStringLiteral(QUILOR_SOURCE_DIR "/bench/data/sample.c");
    const QString assembler =
        args.size() > 3 ? args.at(3) : QStringLiteral(QUILOR_SOURCE_DIR "/bench/data/sample.s");

    const QByteArray sourceText = ReadOrDie(source);
    ScannerFigures(qPrintable(QFileInfo(header).fileName()), Repeat(ReadOrDie(header)));
    ScannerFigures(qPrintable(QFileInfo(source).fileName()), Repeat(sourceText));
    ScannerFigures(qPrintable(QFileInfo(assembler).fileName()), Repeat(ReadOrDie(assembler)));
    LongLineFigure();
    EditorFigures(sourceText);
    FirstJumpToEnd(sourceText);
    return 0;
}
