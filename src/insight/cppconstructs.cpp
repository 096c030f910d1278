// Construct recognition: the rules by which one file's tokens become statements.

#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"

#include <cstring>

namespace Quilor {

namespace {

// Words are given as literals, so their lengths are known when compiling.
bool is(QByteArrayView token, QByteArrayView word)
{
    return token == word;
}

bool isOneOf(QByteArrayView token, std::initializer_list<QByteArrayView> words)
{
    for (QByteArrayView w : words)
        if (token == w)
            return true;
    return false;
}

// True for a character in `set`; NUL (the end marker's) is never in a set.
template <size_t N> Q_ALWAYS_INLINE bool startsIn(char c, const char (&set)[N])
{
    for (size_t i = 0; i + 1 < N; ++i)
        if (set[i] == c)
            return true;
    return false;
}

bool isVisibilityWord(QByteArrayView token)
{
    return isOneOf(token, {"public", "published", "protected", "private", "__public", "__published",
                           "__protected", "__private"});
}

void appendWord(std::string &text, QByteArrayView token)
{
    if (!text.empty())
        text.push_back(' ');
    text.append(token.data(), size_t(token.size()));
}

QString trimmed(const std::string &text)
{
    return TokenString(QByteArrayView(text.data(), qsizetype(text.size()))).trimmed();
}

// A declarator split at its first '[' into name and bracket part.
std::pair<QString, QString> splitBrackets(QByteArrayView token)
{
    const qsizetype bracket = token.indexOf('[');
    if (bracket < 0)
        return {TokenString(token), QString()};
    return {TokenString(token.first(bracket)), TokenString(token.sliced(bracket))};
}

} // namespace

int TCppParser::lineOf(int i) const
{
    if (i < 0)
        i = 0;
    if (i >= m_tokenCount)
        i = m_tokenCount - 1;
    return i >= 0 ? Tokenizer->Line(i) : 0;
}

QString TCppParser::text(int i) const
{
    return TokenString(tok(i));
}

// Finds the first token from `i` on for which `stop` holds, and remembers the span. A later start
// inside that span must end at the same token, since none before it stopped the walk, so testing
// token after token does not scan a long statement again each time. This holds only while one
// TokenWalk is used with one condition and the tokens stay the same.
template <class Stop> int TCppParser::walkTo(TokenWalk &walk, int i, Stop stop) const
{
    if (walk.From <= i && i <= walk.To)
        return walk.To;
    // The end marker is the last token and ends every walk.
    int j = i;
    while (j < m_tokenCount - 1 && !stop(j))
        ++j;
    walk = {i, j};
    return j;
}

// Index of the `}` matching the `{` at `i`, or of the end marker.
int TCppParser::skipBraceBlock(int i) const
{
    // The first call pairs the braces of all tokens with a stack, so later calls are a lookup. For
    // tokens `{ { } }` entry 1 becomes 2 and entry 0 becomes 3; an unclosed `{` keeps the end
    // marker's index and a stray `}` is ignored. The table has to be emptied when the tokens
    // change.
    if (m_braceMatch.empty() && m_tokenCount > 0) {
        m_braceMatch.assign(size_t(m_tokenCount), m_tokenCount - 1);
        std::vector<int> open;
        for (int k = 0; k < m_tokenCount; ++k) {
            if (first(k) == '{') {
                open.push_back(k);
            } else if (first(k) == '}' && !open.empty()) {
                m_braceMatch[size_t(open.back())] = k;
                open.pop_back();
            }
        }
    }
    if (i >= 0 && i < m_tokenCount && first(i) == '{')
        return m_braceMatch[size_t(i)];
    return m_tokenCount - 1;
}

// Reads one construct at m_index, chosen by its first token, and moves m_index past it or up to a
// token the next call has to see. The braces of a class body pass through here one by one;
// handleFunction skips a body whole, so its braces do not change m_level.
void TCppParser::mainStep()
{
    const QByteArrayView t = tok(m_index);
    const char c = t.front();
    if (c == '\0') {
        ++m_index;
    } else if (c == '{') {
        m_level += 2;
        ++m_index;
    } else if (c == '}') {
        m_level -= 2;
        ++m_index;
        const int top = m_classStack.Count() - 1;
        // handleStructure stored the level from before the class's `{`, so the `}` that returns to
        // it closes that class. For a class at level 0 the body is level 2, a block inside goes to
        // 4 and back to 2 without a match, and the last `}` reaches 0 and pops.
        if (top >= 0 && m_classStack.Slots(top) == m_level) {
            m_classStack.Delete(top);
            m_visibility = m_classStack.Count() == 0 ? TStatementVisibility::None
                                                     : TStatementVisibility::Public;
        }
    } else if (c == '#') {
        m_index = handlePreprocessor(m_index);
    } else if (t.back() == '.') {
        while (!startsIn(first(m_index), ";}") && first(m_index) != '\0')
            ++m_index;
        ++m_index;
    } else if (isOneOf(t, {"static", "STATIC", "const",  "CONST", "extern", "virtual",
                           "if",     "else",   "return", "case",  "switch", "default",
                           "break",  "new",    "delete", "while", "for",    "do",
                           "throw",  "try",    "catch",  "using", "friend"})) {
        handleKeyword();
    } else if (isVisibilityWord(t) && first(m_index + 1) == ':') {
        handleVisibility();
    } else if (is(t, "enum")) {
        handleEnum();
    } else if (is(t, "typedef")) {
        if (isOneOf(tok(m_index + 1), {"struct", "class"})) {
            ++m_index;
            handleStructure(true);
        } else {
            ++m_index;
            while (first(m_index) != ';' && first(m_index) != '\0')
                ++m_index;
        }
    } else if (is(t, "template") || t.startsWith("template<")) {
        while (!startsIn(last(m_index), ";>{") && first(m_index) != '\0')
            ++m_index;
        // The block is skipped whole, closing brace included, so the brace level stays as it
        // was before the template.
        if (first(m_index) == '{')
            m_index = skipBraceBlock(m_index);
        ++m_index;
    } else if (is(t, "union")) {
        while (!startsIn(last(m_index), ";{}") && first(m_index) != '\0')
            ++m_index;
    } else {
        bool structure = false;
        if (isOneOf(t, {"struct", "class"})) {
            // A `;` two tokens on is a forward declaration such as `class X;`. Otherwise the token
            // that ends the walk decides: `class A : public B {` stops at `:`, while `struct tm
            // t;` stops at `;` and goes on to the function and variable tests.
            if (first(m_index + 2) == ';') {
                structure = true;
            } else {
                const int i = walkTo(m_structureWalk, m_index,
                                     [this](int k) { return startsIn(last(k), "),:;]{}"); });
                structure = first(i) == ':' || first(i) == '{';
            }
        }
        if (structure)
            handleStructure(false);
        else if (functionTest())
            handleFunction();
        else if (variableTest())
            handleVariable();
        else
            ++m_index;
    }
}

int TCppParser::handlePreprocessor(int i)
{
    const QByteArrayView line = tok(i);
    // Only an include line records anything: "#include" or "#" and "include" as first words.
    if (line.size() < 2 || (line[1] != 'i' && line[1] != ' '))
        return i + 1;
    // Only the first three words matter.
    QByteArrayView words[3];
    int count = 0;
    qsizetype pos = 0;
    while (count < 3 && pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        const qsizetype start = pos;
        while (pos < line.size() && line[pos] != ' ')
            ++pos;
        if (pos > start)
            words[count++] = line.sliced(start, pos - start);
    }
    if (count == 0) {
        logStatement("-P- ", lineOf(i), QStringLiteral("Unknown definition: ") + text(i));
        return i + 1;
    }
    QByteArrayView fileWord;
    // `#include <a.h>` has the file in its second word, `# include <a.h>` in its third. A line
    // such as `#ifdef X` passes the check of the second character but matches neither form.
    if (is(words[0], "#include") && count >= 2)
        fileWord = words[1];
    else if (count >= 3 && is(words[0], "#") && is(words[1], "include"))
        fileWord = words[2];
    if (fileWord.isEmpty())
        return i + 1;

    QString name = TokenString(fileWord);
    name.remove(u'<');
    name.remove(u'>');
    name.remove(u'"');
    if (name.isEmpty())
        return i + 1;
    const QString path = includePath(name);
    // The list is a run of quoted paths, each ended by a comma, with quotes inside a path doubled.
    // The include is recorded here whether or not the file is queued below.
    if (QString *list = m_includeRec ? m_includes.ListOf(*m_includeRec) : nullptr) {
        QString quoted = path;
        quoted.replace(u'"', QLatin1String("\"\""));
        *list += u'"' + quoted + QLatin1String("\",");
    }
    const bool system = isSystemFile(path);
    if ((system && ParseGlobalHeaders) || (!system && ParseLocalHeaders)) {
        QueueFile(path, false);
        logStatement(
            "-P- ", lineOf(i),
            QStringLiteral("#INCLUDE %1 (scheduled to be scanned)").arg(TokenString(fileWord)));
    }
    return i + 1;
}

// Steps over the part of a statement that declares nothing. Words without a branch here, such as
// `static`, `else` or `try`, move on by one token, so what follows them is read as a statement of
// its own.
void TCppParser::handleKeyword()
{
    const QByteArrayView t = tok(m_index);
    int i = m_index + 1;
    if (isOneOf(t, {"if", "switch", "while", "for"})) {
        while (last(i) != ')' && first(i) != '\0')
            ++i;
        ++i;
    } else if (isOneOf(t, {"case", "default"})) {
        while (last(i) != ':' && last(i) != '}' && first(i) != '\0')
            ++i;
        if (first(i) == ':' && tok(i).size() == 1)
            ++i;
    } else if (isOneOf(t, {"return", "delete", "throw", "using", "friend"})) {
        // A closing `}` is left in place, because mainStep has to count it to keep m_level and the
        // class stack right.
        while (first(i) != ';' && first(i) != '}' && first(i) != '\0')
            ++i;
        if (first(i) == ';')
            ++i;
    } else if (is(t, "catch")) {
        while (first(i) != '{' && first(i) != '}' && first(i) != '\0')
            ++i;
    }
    m_index = i;
}

void TCppParser::handleVisibility()
{
    const QByteArrayView t = tok(m_index);
    const QByteArrayView word = t.startsWith("__") ? t.sliced(2) : t;
    if (is(word, "public"))
        m_visibility = TStatementVisibility::Public;
    else if (is(word, "published"))
        m_visibility = TStatementVisibility::Published;
    else if (is(word, "private"))
        m_visibility = TStatementVisibility::Private;
    else
        m_visibility = TStatementVisibility::Protected;
    logStatement("-S- ", lineOf(m_index), text(m_index));
    m_index += 2;
}

void TCppParser::handleEnum()
{
    int i = m_index + 1;
    std::string type = "enum ";
    bool named = false;
    if (first(i) == '{') {
        // In `enum { A, B } T;` the name stands behind the body, so the walk looks ahead to the
        // `}` for it and the type becomes `enum T`. With a `;` straight after the `}` the type is
        // only `enum`.
        const int close = walkTo(m_enumWalk, i + 1, [this](int k) { return first(k) == '}'; });
        if (first(close) == '}' && first(close + 1) != ';') {
            if (first(close + 1) != '\0')
                type.append(tok(close + 1).data(), size_t(tok(close + 1).size()));
            named = true;
        }
    }
    if (!named) {
        while (first(i) != '\0' && first(i) != ';' && first(i) != '{') {
            type.append(tok(i).data(), size_t(tok(i).size()));
            type.push_back(' ');
            ++i;
        }
    }
    m_index = i;
    if (first(i) != '{')
        return;
    const QString typeText = trimmed(type);
    for (++i;;) {
        const char c = first(i);
        if (c == '\0' || c == ';' || c == '{' || c == '}')
            break;
        if (c == '#') {
            i = handlePreprocessor(i);
            continue;
        }
        if (c != ',') {
            const auto [name, args] = splitBrackets(tok(i));
            const QString decl = typeText + u' ' + name + args;
            addHere(-1, decl, typeText, name, args, lineOf(i), TStatementKind::Enum, false, true,
                    false);
            logStatement("-E- ", lineOf(i), decl);
        }
        ++i;
    }
    // Both braces of the body are consumed here, so m_level stays as it was.
    if (first(i) == '}')
        ++i;
    m_index = i;
}

// Records a class or struct under its names and opens it on the class stack. It reads ahead for
// the bases and, for a struct, the names behind the body, but leaves m_index on the `{`, so
// mainStep counts that brace and reads the members afterwards. Without a body nothing is opened.
void TCppParser::handleStructure(bool IsAlias)
{
    const QString prefix = text(m_index) + u' ';
    const bool isStruct = is(tok(m_index), "struct");
    const int start = m_index + 1;
    int body = start;
    while (first(body) != '\0' && first(body) != ';' && first(body) != '{')
        ++body;

    if (first(body) != '{') {
        if (IsAlias) {
            const QString tag = text(start);
            bool firstAlias = true;
            for (int k = start; first(k) != '\0' && first(k) != ';'; ++k) {
                // A name is a token directly before `,` or `;`: in `typedef struct T A, B;` the
                // tag T is passed over, then A and B are recorded.
                if (first(k) == ',' || !(first(k + 1) == ',' || first(k + 1) == ';'))
                    continue;
                const QString alias = text(k);
                // An alias is added with the id of a class already known by the tag. Otherwise the
                // id it gets waits in m_outstanding under the tag, for takeOutstanding to look up
                // when a body of that name is read.
                const int match = findMatch(tag, TStatementKind::Class);
                const int id = addHere(match >= 0 ? m_statements.IdAt(match) : -1, prefix + alias,
                                       prefix, alias, QString(), lineOf(k), TStatementKind::Class,
                                       firstAlias, false, false);
                firstAlias = false;
                if (match < 0)
                    m_outstanding.append({tag, id});
            }
        }
        logStatement("-C- ", lineOf(m_index), prefix.trimmed());
        m_index = body;
        return;
    }

    // structId carries the id of a name before the body over to the names behind it, so they
    // belong to one structure. browserFlag is true just for the first name added.
    bool haveId = false;
    int structId = -1;
    bool browserFlag = true;
    std::string logText(prefix.toStdString());
    int k = start;
    if (first(start) != '{') {
        std::string gathered;
        int candidate = -1;
        for (; first(k) != '\0' && !startsIn(first(k), ":;{"); ++k) {
            if (first(k) == ',')
                continue;
            appendWord(gathered, tok(k));
            appendWord(logText, tok(k));
            // The name precedes an attribute's argument group.
            if (first(k) != '(')
                candidate = k;
            if (startsIn(first(k + 1), ",:;{") && !gathered.empty()) {
                const QString name =
                    TokenString(QByteArrayView(gathered.data(), qsizetype(gathered.size())));
                const int match = findMatch(name, TStatementKind::Class);
                const int id = match >= 0 ? m_statements.IdAt(match) : takeOutstanding(name);
                structId = addHere(
                    id, prefix + name, prefix, candidate >= 0 ? text(candidate) : QString(),
                    QString(), lineOf(candidate), TStatementKind::Class, browserFlag, false, false);
                haveId = true;
                browserFlag = false;
                gathered.clear();
            }
        }
        if (first(k) == ':' && !m_statements.isEmpty()) {
            QStringList bases;
            for (; first(k) != '\0' && first(k) != ';' && first(k) != '{'; ++k) {
                if (startsIn(first(k), "(,:") || isVisibilityWord(tok(k)))
                    continue;
                bases << text(k);
            }
            // The bases go to the statement added last, so nothing may be added between the
            // class's addHere and this call. `: public B, private C` gives `B,C`.
            m_statements.SetLastBaseNames(bases.join(u','));
        }
    }

    if (isStruct) {
        // Looks past the body while m_index still stands before it, so trailing names, as in
        // `typedef struct { int a; } A, B;`, are recorded before the members.
        const int close = skipBraceBlock(body);
        if (first(close) == '}') {
            const int after = close + 1;
            if (first(after) != ';')
                m_skipList.Add(after);
            std::string names;
            auto addName = [&](int separator) {
                if (names.empty())
                    return;
                const QString name = trimmed(names);
                const int id = haveId ? structId : takeOutstanding(name);
                structId = addHere(id, prefix + name, prefix, name, QString(), lineOf(separator),
                                   TStatementKind::Class, browserFlag, true, false);
                haveId = true;
                browserFlag = false;
                names.clear();
            };
            int n = after;
            for (;;) {
                const char c = first(n);
                if (c == '\0')
                    break;
                if (c == ';' || c == '{') {
                    addName(n);
                    break;
                }
                if (c == '#') {
                    n = handlePreprocessor(n);
                    continue;
                }
                const QByteArrayView t = tok(n);
                if (t.front() == '_' && t.back() == '_')
                    break;
                if (c == ',') {
                    addName(n);
                } else {
                    const qsizetype bracket = t.back() == ']' ? t.indexOf('[') : -1;
                    appendWord(names, bracket >= 0 ? t.first(bracket) : t);
                }
                ++n;
            }
        }
    }

    // The level stored is the one outside the body, which mainStep compares after counting a `}`.
    // The push has to come before mainStep counts the `{`; an id already on top is not pushed
    // again.
    if (m_classStack.Count() == 0 || m_classStack.Items(m_classStack.Count() - 1) != m_lastId)
        m_classStack.Add(m_lastId, m_level);
    m_visibility = TStatementVisibility::Public;
    logStatement("-C- ", lineOf(m_index), trimmed(logText));
    m_index = body;
}

// Looks for a token starting with `(` ahead of any separator, then at what follows it. A `:`, `;`
// or brace right behind makes it a function; one word may stand between, as in `int f (int) const
// {`, but not a visibility word with its `:`. On a member access it returns false and also moves
// m_index to the end of that statement.
bool TCppParser::functionTest()
{
    if (first(m_index) == '(')
        return false;
    const auto endsAccess = [this](int k) {
        const QByteArrayView t = tok(k);
        return t.back() == '.' || (t.size() > 1 && t.endsWith("->"));
    };
    const int j = walkTo(m_functionWalk, m_index,
                         [&](int k) { return startsIn(first(k), ",;{}(") || endsAccess(k); });
    const char c = first(j);
    if (c == '\0' || startsIn(c, ",;{}"))
        return false;
    if (endsAccess(j)) {
        while (first(m_index) != '\0' && !startsIn(first(m_index), ",;{}"))
            ++m_index;
        return false;
    }
    const char next = first(j + 1);
    if (startsIn(next, ":;{}"))
        return true;
    if (next == '(')
        return false;
    if (j + 2 < m_tokenCount)
        return !(isVisibilityWord(tok(j + 1)) && first(j + 2) == ':') &&
               startsIn(first(j + 2), ":;{}");
    return false;
}

void TCppParser::handleFunction()
{
    const int start = m_index;
    std::string decl;
    std::string type;
    int name = -1;
    int i = start;
    for (; first(i) != '\0' && !startsIn(first(i), ":;{}"); ++i) {
        if (first(i) != '#')
            appendWord(decl, tok(i));
        const bool beforeGroup = first(i + 1) == '(';
        // The name is the token before the bracket group, and the words ahead of it form the type:
        // `int f (int a) const` gives type `int`, name `f` and arguments `(int a)`, while decl
        // keeps all the words.
        if (beforeGroup && first(i + 2) != '(')
            name = i;
        else if (name < 0 && !beforeGroup)
            appendWord(type, tok(i));
    }
    // A constructor's initialiser list is passed over to reach the body or the `;`.
    if (first(i) == ':') {
        while (first(i) != '\0' && !startsIn(first(i), ";{}"))
            ++i;
    }
    const bool isDeclaration = first(i) == ';' || first(i) == '}';
    if (name < 0)
        type.clear();
    // A bare declaration outside any class is dropped unless the file is a header; definitions are
    // recorded in both kinds of file.
    if (!isDeclaration || m_classStack.Count() > 0 || m_currentIsHeader) {
        addHere(-1, trimmed(decl), trimmed(type), name >= 0 ? text(name).trimmed() : QString(),
                name >= 0 ? text(name + 1).trimmed() : QString(), lineOf(i - 1),
                TStatementKind::Function, true, false, isDeclaration);
    }
    // Going past the closing `}` keeps the body's locals from being recorded and leaves m_level
    // unchanged.
    if (first(i) == '{')
        i = skipBraceBlock(i) + 1;
    m_index = i;
    logStatement("-M- ", lineOf(start), trimmed(decl));
    // Guarantees progress, as mainStep would otherwise meet the same token again. Braces are
    // exempt, since mainStep moves past them itself and counts them.
    if (m_index == start && first(m_index) != '\0' && !startsIn(first(m_index), "{}"))
        ++m_index;
}

// A variable needs at least a type and a name, so neither of the first two tokens may start with a
// separator or operator sign or end in a member access: `x ;` fails on its second token. The walk
// must then meet `,` or `;`, or run to the end marker, before a bracket or brace.
bool TCppParser::variableTest() const
{
    const int i = m_index;
    if (i + 1 < m_tokenCount) {
        for (int k = i; k <= i + 1; ++k) {
            const QByteArrayView t = tok(k);
            if (startsIn(t.front(), "!+,-/:;{}") || t.back() == '.' ||
                (t.size() > 1 && t.endsWith("->")))
                return false;
        }
    }
    const int k = walkTo(m_variableWalk, i, [this](int n) { return startsIn(first(n), ",;({}"); });
    return k == m_tokenCount - 1 || startsIn(first(k), ",;");
}

// The token before the first separator is the first name, and the words ahead of it are the type
// shared by all the names: `struct tm a, b[4];` gives `tm a` and `tm b[4]`, without the word
// `struct`.
void TCppParser::handleVariable()
{
    const int start = m_index;
    int separator = start;
    while (first(separator) != '\0' && !startsIn(first(separator), ",:;}"))
        ++separator;
    std::string type;
    for (int k = start; k < separator - 1; ++k)
        if (!isOneOf(tok(k), {"struct", "class"}))
            appendWord(type, tok(k));
    const QString typeText = trimmed(type);
    int k = separator - 1 > start ? separator - 1 : start;
    for (;;) {
        const char c = first(k);
        if (c == '\0' || c == ';' || c == '{' || c == '}')
            break;
        // A bit-field width is passed over, so `unsigned a : 3, b;` records a and b but not 3.
        if (c == ':') {
            ++k;
            while (first(k) != '\0' && !startsIn(first(k), ",;{}"))
                ++k;
            continue;
        }
        if (c != ',') {
            const auto [name, args] = splitBrackets(tok(k));
            const QString decl = typeText + u' ' + name + args;
            addHere(-1, decl, typeText, name, args, lineOf(k), TStatementKind::Variable, true, true,
                    false);
            logStatement("-V- ", lineOf(k), decl);
        }
        ++k;
    }
    // Only a `;` is consumed; a brace is left for mainStep to count.
    if (first(k) == ';')
        ++k;
    m_index = k;
}

} // namespace Quilor
