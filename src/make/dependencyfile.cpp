/*
 * Decides whether make may read a dependency text, without changing or repairing it. Physical
 * lines are joined into logical ones, each is split into targets and prerequisites, and each word
 * is then tested by its role and by where it leads. The first line or word that fails refuses the
 * whole text.
 */
#include "make/dependencyfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace Quilor::MakeGen {

namespace {

bool isDirective(const QByteArray &word)
{
    static const QList<QByteArray> kDirectives{
        "include", "-include", "sinclude", "define", "endef", "undefine", "override",
        "export",  "unexport", "private",  "vpath",  "load",  "-load",    "ifdef",
        "ifndef",  "ifeq",     "ifneq",    "else",   "endif"};
    return kDirectives.contains(word);
}

// .PHONY, .SECONDEXPANSION, .ONESHELL ...: make changes how it works for such a target.
bool isSpecialTarget(const QByteArray &word)
{
    return word.size() > 1 && word[0] == '.' && word[1] >= 'A' && word[1] <= 'Z';
}

struct Word
{
    QByteArray text; // unescaped
    bool target = false;
};

// The words of one logical line, or false when the line is no plain rule.
bool ruleWords(QByteArrayView line, QList<Word> &words)
{
    bool colonSeen = false;
    QByteArray word;
    auto endWord = [&] {
        if (!word.isEmpty())
            words.append({word, !colonSeen});
        word.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            continue;
        }
        switch (c) {
        case '$':
        case '=':
        case ';':
        case '%':
        case '|':
        case '#':
        case '\0':
            return false;
        case ' ':
        case '\t':
            endWord();
            break;
        case ':':
            // Refuses a line with no target before the ':' and any second ':', be it "::" or the
            // static pattern form "a: b: c".
            if (colonSeen || (words.isEmpty() && word.isEmpty()))
                return false;
            endWord();
            colonSeen = true;
            break;
        default:
            word += c;
        }
    }
    endWord();
    // Words without a ':' are refused, which also stops lines such as "include x"; a blank line
    // passes.
    return colonSeen || words.isEmpty();
}

bool acceptedWord(const Word &word, const QString &folder)
{
    if (word.target && (isDirective(word.text) || isSpecialTarget(word.text)))
        return false;
    if (!word.target && word.text.endsWith(".o"))
        return false;
    // Cleaning resolves ".." before the comparison: in /p, "../q/a.h" becomes /q/a.h and must be
    // an existing file.
    const QString path =
        QDir::cleanPath(QDir(folder).absoluteFilePath(QFile::decodeName(word.text)));
    // The added '/' keeps /project2 from counting as inside /project.
    return path.startsWith(folder + u'/') || QFileInfo(path).isFile();
}

} // namespace

bool IsPlainDependencyText(QByteArrayView text, const QString &folder)
{
    const QString root = QDir::cleanPath(folder);
    QByteArray logical;
    bool continued = false;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the start of a logical line makes a recipe; a continuation may be indented with a
        // tab.
        if (!continued && line.startsWith('\t'))
            return false;
        // Backslashes pair up: an odd number at the end joins the next line, an even number is
        // only escaped backslashes.
        qsizetype backslashes = 0;
        while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
            ++backslashes;
        continued = backslashes % 2 == 1;
        logical += continued ? line.chopped(1) : line;
        // The blank stands for the line break, so that the words on either side do not fuse.
        if (continued) {
            logical += ' ';
            continue;
        }
        QList<Word> words;
        if (!ruleWords(logical, words))
            return false;
        for (const Word &word : words) {
            if (!acceptedWord(word, root))
                return false;
        }
        logical.clear();
    }
    // A text that ends in a continuation still has an unchecked logical line, so it is refused.
    return !continued;
}

} // namespace Quilor::MakeGen
