#pragma once

#include "editor/highlighttoken.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace Quilor::Test {

// A scanner's tokens as text: lines separated by '\n' in, "kind[text]" per token out, white space
// as "_", lines joined by " / ", and a line's end state as "=N" when it is not 0.
template <typename Scanner> QString DumpTokens(const QByteArray &text, int state = 0)
{
    QStringList lines;
    Scanner scanner;
    QList<HighlightToken> tokens;
    for (const QByteArray &line : text.split('\n')) {
        state = scanner.scanLine(line.constData(), int(line.size()), state, tokens);
        QStringList parts;
        for (const HighlightToken &t : tokens) {
            const auto kind = typename Scanner::Kind(t.kind);
            if (kind == Scanner::Space)
                parts << QStringLiteral("_");
            else
                parts << QString::fromLatin1(Scanner::kindName(kind)) + u'[' +
                             QString::fromUtf8(line.mid(t.start, t.length)) + u']';
        }
        if (state != 0)
            parts << QStringLiteral("=%1").arg(state);
        lines << parts.join(u' ');
    }
    return lines.join(QStringLiteral(" / "));
}

// A token table's columns: the text, lines separated by '\n', and its expected dump.
inline void AddTokenColumns()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
}

inline void AddTokenRow(const char *name, const char *text, const char *expected)
{
    QTest::newRow(name) << QByteArray(text) << QString::fromUtf8(expected);
}

// Checks the current row of such a table.
template <typename Scanner> void CompareTokenRow()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QCOMPARE(DumpTokens<Scanner>(text), expected);
}

} // namespace Quilor::Test
