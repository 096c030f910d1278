// The include graph between the folders of src/. kAllowedEdges holds every edge the tree has:
// an include from one folder into another that the table does not hold fails, and so does an edge
// of the table that no include uses any more, so the table stays the picture of the program. The
// table itself keeps the design's direction: no cycle, a logic folder never reaches a ui/ folder,
// and only app/ reaches app/. The logic libraries name no widget type, not even in a forward
// declaration.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using Edge = std::pair<QString, QString>; // from folder, to folder ("project/ui", "shell")

// One edge per line, grouped by the folder that includes. Changing the table is changing the
// design: the message of a failing include says which edge it adds.
const Edge kAllowedEdges[] = {
    // The composition root reaches every subsystem.
    {"app", "app/ui"},
    {"app", "backup/ui"},
    {"app", "builder"},
    {"app", "builder/ui"},
    {"app", "cli"},
    {"app", "editor"},
    {"app", "debugger"},
    {"app", "debugger/ui"},
    {"app", "editor/ui"},
    {"app", "insight"},
    {"app", "insight/ui"},
    {"app", "project"},
    {"app", "project/ui"},
    {"app", "shell"},
    {"app", "shell/ui"},
    {"app", "tools"},
    {"app", "tools/ui"},
    {"app", "recovery"},
    {"app", "recovery/ui"},
    // The command-line modes: thin front ends over the cores, so `quilor` links no widget.
    {"cli", "builder"},
    {"cli", "insight"},
    {"cli", "make"},
    {"cli", "project"},
    {"cli", "shell"},
    // The main window is a frame: menus, tool bar and layout.
    {"app/ui", "shell"},
    {"app/ui", "shell/ui"},

    // The cores: shell <- project <- {make, backup, insight}; make <- builder; shell <- editor <-
    // {tools, recovery}.
    {"project", "shell"},
    {"make", "project"},
    {"make", "shell"},
    {"backup", "project"},
    {"backup", "shell"},
    {"insight", "project"},
    {"insight", "shell"},
    {"builder", "make"},
    {"builder", "project"},
    {"builder", "shell"},
    {"debugger", "builder"},
    {"editor", "shell"},
    {"tools", "editor"},
    {"tools", "shell"},
    {"recovery", "editor"},
    {"recovery", "shell"},
    {"debugger", "builder"},
    {"debugger", "insight"},
    {"debugger", "shell"},

    // The widgets: each ui/ on its own core and the shell's widgets; editor/ui is the one ui/
    // that others build on.
    {"shell/ui", "shell"},
    {"project/ui", "project"},
    {"project/ui", "shell"},
    {"project/ui", "shell/ui"},
    {"project/ui", "editor/ui"},
    {"backup/ui", "backup"},
    {"backup/ui", "project"},
    {"backup/ui", "shell/ui"},
    {"backup/ui", "project/ui"},
    {"backup/ui", "editor/ui"},
    {"builder/ui", "builder"},
    {"builder/ui", "project"},
    {"builder/ui", "shell"},
    {"builder/ui", "shell/ui"},
    {"builder/ui", "editor/ui"},
    {"editor/ui", "editor"},
    {"editor/ui", "insight"},
    {"editor/ui", "project"},
    {"editor/ui", "shell"},
    {"editor/ui", "tools"},
    {"editor/ui", "shell/ui"},
    {"insight/ui", "insight"},
    {"insight/ui", "shell"},
    {"insight/ui", "shell/ui"},
    {"insight/ui", "editor/ui"},
    {"tools/ui", "tools"},
    {"tools/ui", "editor"},
    {"tools/ui", "shell"},
    {"tools/ui", "shell/ui"},
    {"tools/ui", "editor/ui"},
    {"recovery/ui", "recovery"},
    {"recovery/ui", "project"},
    {"recovery/ui", "shell"},
    {"recovery/ui", "shell/ui"},
    {"recovery/ui", "editor/ui"},
    {"debugger/ui", "debugger"},
    {"debugger/ui", "editor/ui"},
    {"debugger/ui", "project"},
    {"debugger/ui", "shell"},
};

QSet<Edge> allowedEdges()
{
    return {std::begin(kAllowedEdges), std::end(kAllowedEdges)};
}

using Graph = QMap<QString, QSet<QString>>;

// `path` is relative to src/ ("project/ui/projectcommands.h").
QString folderOf(const QString &path)
{
    return path.section(u'/', 0, -2);
}

bool isUi(const QString &folder)
{
    return folder.endsWith(QLatin1StringView("/ui"));
}

bool isApp(const QString &folder)
{
    return folder == u"app" || folder.startsWith(QLatin1StringView("app/"));
}

bool isLogic(const QString &folder)
{
    return !isUi(folder) && !isApp(folder);
}

struct Include
{
    QString file;   // the including file, relative to src/
    int line = 0;   // 1-based
    QString text;   // the include line as written
    QString target; // the included file, relative to src/
};

QList<Include> includesOf(const QString &path, const QString &text)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QList<Include> found;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = include.match(lines[i]);
        if (!match.hasMatch())
            continue;
        QString target = match.captured(1);
        if (!target.contains(u'/')) // beside the file itself
            target = folderOf(path) + u'/' + target;
        found.append({path, int(i + 1), lines[i].trimmed(), target});
    }
    return found;
}

// The includes that cross into another folder along an edge `allowed` does not hold.
QStringList edgeFaults(const QList<Include> &includes, const QSet<Edge> &allowed)
{
    QStringList faults;
    for (const Include &include : includes) {
        const Edge edge{folderOf(include.file), folderOf(include.target)};
        if (edge.first != edge.second && !allowed.contains(edge))
            faults << QStringLiteral("%1:%2: '%3' adds the edge %4 -> %5, which kAllowedEdges "
                                     "does not hold")
                          .arg(include.file)
                          .arg(include.line)
                          .arg(include.text, edge.first, edge.second);
    }
    return faults;
}

// One cycle of `graph` as the nodes along it, the first repeated at the end ("a", "b", "a"), or
// nothing when the graph has none.
QStringList cycleIn(const Graph &graph)
{
    enum class Mark
    {
        Open,
        Done
    };
    QHash<QString, Mark> marks;
    QStringList path;
    QStringList cycle;
    std::function<bool(const QString &)> visit = [&](const QString &node) {
        marks.insert(node, Mark::Open);
        path << node;
        QStringList next = graph.value(node).values();
        std::sort(next.begin(), next.end());
        for (const QString &to : std::as_const(next)) {
            const auto mark = marks.constFind(to);
            if (mark == marks.constEnd()) {
                if (visit(to))
                    return true;
            } else if (*mark == Mark::Open) {
                cycle = path.mid(path.indexOf(to)) << to;
                return true;
            }
        }
        path.removeLast();
        marks.insert(node, Mark::Done);
        return false;
    };
    for (auto it = graph.keyBegin(); it != graph.keyEnd(); ++it) {
        if (!marks.contains(*it) && visit(*it))
            return cycle;
    }
    return {};
}

Graph graphOf(const QSet<Edge> &edges)
{
    Graph graph;
    for (const Edge &edge : edges)
        graph[edge.first].insert(edge.second);
    return graph;
}

// Where the table itself leaves the design.
QStringList tableFaults(const QSet<Edge> &allowed)
{
    QStringList faults;
    QList<Edge> edges = allowed.values();
    std::sort(edges.begin(), edges.end());
    for (const auto &[from, to] : std::as_const(edges)) {
        if (isLogic(from) && !isLogic(to))
            faults << QStringLiteral("the table lets the logic folder %1 include %2").arg(from, to);
        else if (isApp(to) && !isApp(from))
            faults << QStringLiteral("the table lets %1 include %2").arg(from, to);
    }
    const QStringList cycle = cycleIn(graphOf(allowed));
    if (!cycle.isEmpty())
        faults << QStringLiteral("the table has the cycle ") +
                      cycle.join(QLatin1StringView(" -> "));
    return faults;
}

// A logic file that declares a widget type. `widgetTypes` are the classes a widget library or our
// ui/ folders declare; all of QScintilla is widgets.
QStringList declarationFaults(const QString &path, const QString &text,
                              const QSet<QString> &widgetTypes)
{
    QStringList faults;
    if (!isLogic(folderOf(path)))
        return faults;
    static const QRegularExpression declaration(QStringLiteral("^\\s*class\\s+(\\w+)\\s*;"),
                                                QRegularExpression::MultilineOption);
    for (auto it = declaration.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (widgetTypes.contains(name) || name.startsWith(QLatin1StringView("Qsci")))
            faults << path + QStringLiteral(" declares the widget type ") + name;
    }
    return faults;
}

QString sourceRoot()
{
    // The macro is a string literal joined to "/src/" at compile time. The closing slash matters:
    // sourceTreeFollowsTheRules cuts off exactly this length to get the relative path that layerOf
    // expects.
    return QStringLiteral(QUILOR_SOURCE_DIR "/src/");
}

QString readText(const QString &path)
{
    QFile file(path);
    // An unreadable file ends the whole run, so that it cannot count as a file without faults.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Qt's widget classes (one header per class in QtWidgets and QtPrintSupport, in the folder the
// build found Qt in) and the classes our ui/ folders declare.
QSet<QString> widgetTypes()
{
    QSet<QString> types;
    for (const char *module : {"QtWidgets", "QtPrintSupport"}) {
        const QString folder = QStringLiteral(QUILOR_QT_HEADERS "/") + QLatin1StringView(module);
        for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
            const QString name = it.next().section(u'/', -1);
            if (name.startsWith(u'Q') && !name.contains(u'.'))
                types << name;
        }
    }
    if (types.isEmpty())
        qFatal("no Qt widget headers in %s: run scripts/setup", QUILOR_QT_HEADERS);
    static const QRegularExpression declared(QStringLiteral("^class\\s+(\\w+)\\b[^;]*$"),
                                             QRegularExpression::MultilineOption);
    for (QDirIterator it(sourceRoot(), {QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (!isUi(folderOf(path.mid(sourceRoot().size()))))
            continue;
        for (auto match = declared.globalMatch(readText(path)); match.hasNext();)
            types << match.next().captured(1);
    }
    return types;
}

// "a>b c>d" as a set of edges.
QSet<Edge> edgesOf(const QString &text)
{
    QSet<Edge> edges;
    for (const QString &pair : text.split(u' ', Qt::SkipEmptyParts))
        edges.insert({pair.section(u'>', 0, 0), pair.section(u'>', 1)});
    return edges;
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    void includes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("edge the table holds")
            << "project/ui/projectcommands.cpp"
            << "#include \"editor/ui/editortabs.h\"" << QStringList{};
        QTest::newRow("beside itself") << "editor/asmscanner.cpp"
                                       << "#include \"asmscanner.h\"" << QStringList{};
        QTest::newRow("own folder by its path")
            << "project/ui/projectcommands.cpp"
            << "#include \"project/ui/treemenus.h\"" << QStringList{};
        QTest::newRow("new ui -> ui edge")
            << "project/ui/projectcommands.cpp"
            << "#include \"project/project.h\"\n\n#  include \"tools/ui/findform.h\" // find"
            << QStringList{"project/ui/projectcommands.cpp:3: '#  include \"tools/ui/findform.h\" "
                           "// find' adds the edge project/ui -> tools/ui, which kAllowedEdges "
                           "does not hold"};
        QTest::newRow("new core -> core edge")
            << "project/project.cpp"
            << "#include \"make/makegen.h\""
            << QStringList{"project/project.cpp:1: '#include \"make/makegen.h\"' adds the edge "
                           "project -> make, which kAllowedEdges does not hold"};
        QTest::newRow("core declares a widget")
            << "project/projectnode.h"
            << "class TEditor;\nclass QMenu;\nclass QsciLexer;"
            << QStringList{"project/projectnode.h declares the widget type TEditor",
                           "project/projectnode.h declares the widget type QMenu",
                           "project/projectnode.h declares the widget type QsciLexer"};
        QTest::newRow("ui declares a widget") << "editor/ui/editortabs.h"
                                              << "class QMenu;" << QStringList{};
    }
    void includes()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(QStringList, faults);
        const QSet<Edge> allowed =
            edgesOf(QStringLiteral("project/ui>project project/ui>editor/ui"));
        const QSet<QString> widgets{QStringLiteral("QMenu"), QStringLiteral("TEditor")};
        QCOMPARE(edgeFaults(includesOf(path, text), allowed) +
                     declarationFaults(path, text, widgets),
                 faults);
    }

    void table_data()
    {
        QTest::addColumn<QString>("edges");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("one way") << "app>a/ui a/ui>a a/ui>b/ui b/ui>b a>s b>s" << QStringList{};
        QTest::newRow("two folders in a cycle")
            << "a/ui>a a/ui>b/ui b/ui>a/ui"
            << QStringList{"the table has the cycle a/ui -> b/ui -> a/ui"};
        QTest::newRow("three cores in a cycle")
            << "a>b b>c c>a c>s" << QStringList{"the table has the cycle a -> b -> c -> a"};
        QTest::newRow("core includes a ui")
            << "a>b/ui" << QStringList{"the table lets the logic folder a include b/ui"};
        QTest::newRow("core includes the app")
            << "a>app" << QStringList{"the table lets the logic folder a include app"};
        QTest::newRow("ui includes the app main window")
            << "b/ui>app/ui" << QStringList{"the table lets b/ui include app/ui"};
    }
    void table()
    {
        QFETCH(QString, edges);
        QFETCH(QStringList, faults);
        QCOMPARE(tableFaults(edgesOf(edges)), faults);
    }

    void sourceTreeFollowsTheTable()
    {
        const QSet<Edge> allowed = allowedEdges();
        QStringList faults = tableFaults(allowed);
        const QSet<QString> widgets = widgetTypes();
        QVERIFY(widgets.contains(QStringLiteral("TEditor")));
        QVERIFY(widgets.contains(QStringLiteral("QPrintDialog")));

        QSet<Edge> used;
        Graph files;
        for (QDirIterator it(sourceRoot(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString full = it.next();
            const QString path = full.mid(sourceRoot().size());
            const QString text = readText(full);
            const QList<Include> includes = includesOf(path, text);
            faults << edgeFaults(includes, allowed) << declarationFaults(path, text, widgets);
            for (const Include &include : includes) {
                files[path].insert(include.target);
                used.insert({folderOf(path), folderOf(include.target)});
            }
        }
        QVERIFY(files.size() > 50);
        const QStringList cycle = cycleIn(files);
        if (!cycle.isEmpty())
            faults << QStringLiteral("the includes have the cycle ") +
                          cycle.join(QLatin1StringView(" -> "));
        for (const auto &[from, to] : kAllowedEdges) {
            if (!used.contains({from, to}))
                faults << QStringLiteral("no include uses the edge %1 -> %2 any more: take it out "
                                         "of kAllowedEdges")
                              .arg(from, to);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestLayering)
#include "tst_layering.moc"
