/*
 * Stores variables as unexpanded text and works out a recipe line from them on demand, as make
 * does with "=" variables. ExpandRecipe starts expand(), which copies plain text and passes each
 * reference to valueOf(); that fetches the value and calls expand() on it again. The source and
 * target travel along as arguments, so one table serves every file. The depth passed between the
 * two ends circular definitions.
 */
#include "make/makevariables.h"

#include <QStringList>

namespace Quilor {

namespace {

// Deeper than any chain the generator writes; a variable that names itself ends here as empty
// text instead of looping.
constexpr int kMaxDepth = 32;

// The index of the ')' that closes the '(' at `open`, or -1.
qsizetype closingParen(QStringView text, qsizetype open)
{
    // Counts nested pairs: in "$(A$(B))" the '(' at 1 is closed by the ')' at 7, not the one at 6.
    int level = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == u'(')
            ++level;
        else if (text[i] == u')' && --level == 0)
            return i;
    }
    return -1;
}

// make's substitution reference: each word that ends in `from` gets `to` in its place.
QString substituted(const QString &value, const QString &from, const QString &to)
{
    // Runs of blanks become one. "a.o b.o" with .o and .d gives "a.d b.d"; a word with another
    // ending stays as it is.
    QStringList words = value.split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (!from.isEmpty() && word.endsWith(from))
            word = word.left(word.size() - from.size()) + to;
    }
    return words.join(u' ');
}

} // namespace

void MakeVariables::Set(const QString &name, const QString &value)
{
    m_values.insert(name, value);
}

void MakeVariables::Append(const QString &name, const QString &value)
{
    // operator[] creates an empty entry for a new name, so an Append without a Set acts as the
    // first value.
    QString &current = m_values[name];
    current = current.isEmpty() ? value : current + u' ' + value;
}

QString MakeVariables::ExpandRecipe(QStringView text, const QString &source,
                                    const QString &target) const
{
    return expand(text, Automatic{source, target}, 0);
}

QString MakeVariables::valueOf(const QString &name, const Automatic &automatic, int depth) const
{
    // The source and target are returned without expansion, so a '$' in a path is not taken for a
    // reference.
    if (name == u"<")
        return automatic.source;
    if (name == u"@")
        return automatic.target;
    return expand(m_values.value(name), automatic, depth + 1);
}

QString MakeVariables::expand(QStringView text, const Automatic &automatic, int depth) const
{
    if (depth > kMaxDepth)
        return {};
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '$' that ends the text has nothing to refer to and is kept.
        if (text[i] != u'$' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const QChar next = text[i + 1];
        if (next == u'$') {
            result += u'$';
            ++i;
            continue;
        }
        // Without a parenthesis the name is one character long, as in $< and $@.
        if (next != u'(') {
            result += valueOf(QString(next), automatic, depth);
            ++i;
            continue;
        }
        const qsizetype close = closingParen(text, i + 1);
        // An unclosed reference is copied as it stands, with the rest of the text.
        if (close < 0) {
            result += text.mid(i);
            break;
        }
        // The inside is expanded first, so a name may itself contain a reference. For $(<:.c=.lst)
        // and the source main.c, colon is 1 and equals 4, which gives .c and .lst, and the result
        // is main.lst.
        const QString reference = expand(text.mid(i + 2, close - i - 2), automatic, depth + 1);
        const qsizetype colon = reference.indexOf(u':');
        const qsizetype equals = reference.indexOf(u'=', colon + 1);
        if (colon > 0 && equals > colon) {
            result += substituted(valueOf(reference.left(colon), automatic, depth),
                                  reference.mid(colon + 1, equals - colon - 1),
                                  reference.mid(equals + 1));
        } else {
            result += valueOf(reference, automatic, depth);
        }
        // The loop's own ++i then steps past the ')'.
        i = close;
    }
    return result;
}

} // namespace Quilor
