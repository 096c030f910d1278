// Includes point one way only: app -> a subsystem's ui/ -> the cores -> the shell core. The logic
// libraries name no widget type, not even in a forward declaration.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Layers are told apart by path alone. ShellUi is kept separate from Ui because it may not include
// a subsystem, while Ui may include everything but App.
enum class Layer { ShellCore, Core, ShellUi, Ui, App };

// `path` is relative to src/ ("project/ui/projectcommands.h").
Layer layerOf(const QString &path)
{
    // The first path segment names the subsystem: "project/ui/projectcommands.h" gives "project"
    // with `ui` true, so Layer::Ui.
    const QString subsystem = path.section(u'/', 0, 0);
    // The slash on both sides makes this match a folder inside the subsystem, not a file whose
    // name merely starts with "ui".
    const bool ui = path.contains(QLatin1StringView("/ui/"));
    // App is decided before `ui` is looked at, so "app/ui/mainform.h" is App and stays closed to
    // the other layers.
    if (subsystem == u"app")
        return Layer::App;
    if (subsystem == u"shell")
        return ui ? Layer::ShellUi : Layer::ShellCore;
    return ui ? Layer::Ui : Layer::Core;
}

// The whole rule table. Each layer lists what it may reach, so a new enumerator needs its own case
// here; otherwise it falls through to false and all its includes become faults.
bool mayInclude(Layer from, Layer to)
{
    switch (from) {
    case Layer::ShellCore:
        return to == Layer::ShellCore;
    case Layer::Core:
        return to == Layer::ShellCore || to == Layer::Core;
    case Layer::ShellUi:
        return to == Layer::ShellCore || to == Layer::ShellUi;
    // Another subsystem's ui/ is allowed here, as are both shell layers and the cores.
    case Layer::Ui:
        return to != Layer::App;
    case Layer::App:
        return true;
    }
    // Reached just by a value outside the enumerators, which is then allowed nothing.
    return false;
}

bool isLogic(Layer layer)
{
    return layer == Layer::ShellCore || layer == Layer::Core;
}

// Every fault of one file: an include that points the wrong way, or a logic file that declares a
// widget type. `widgetTypes` are the classes a widget library or our ui/ folders declare.
QStringList violations(const QString &path, const QString &text, const QSet<QString> &widgetTypes)
{
    QStringList faults;
    const Layer from = layerOf(path);
    // Multiline mode lets ^ match at the start of every line. Only quoted includes are captured,
    // so system and library headers in angle brackets are not judged.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    for (auto it = include.globalMatch(text); it.hasNext();) {
        QString target = it.next().captured(1);
        // A bare name gets the folder of the including file: "asmscanner.h" in
        // "editor/asmscanner.cpp" becomes "editor/asmscanner.h". Without this, "settings.h"
        // included from shell/settings.cpp would be taken for a subsystem core and reported
        // falsely.
        if (!target.contains(u'/')) // beside the file itself
            target = path.section(u'/', 0, -2) + u'/' + target;
        if (!mayInclude(from, layerOf(target)))
            faults << path + QStringLiteral(" includes ") + target;
    }
    // The include rule holds for every layer, the widget rule for the logic layers alone.
    if (!isLogic(from))
        return faults;
    // Matches a bare forward declaration, where the semicolon follows the name. A class with a
    // base or a body is not matched.
    static const QRegularExpression declaration(QStringLiteral("^\\s*class\\s+(\\w+)\\s*;"),
                                                QRegularExpression::MultilineOption);
    for (auto it = declaration.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (widgetTypes.contains(name))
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

// Qt's widget classes (one header per class in QtWidgets, QtPrintSupport and Qsci) and the
// classes our ui/ folders declare.
QSet<QString> widgetTypes()
{
    QSet<QString> types;
    for (const char *folder : {"/usr/include/x86_64-linux-gnu/qt6/QtWidgets",
                               "/usr/include/x86_64-linux-gnu/qt6/QtPrintSupport"}) {
        for (QDirIterator it(QString::fromLatin1(folder), QDir::Files); it.hasNext();) {
            const QString name = it.next().section(u'/', -1);
            // Keeps the extensionless class headers, such as QPushButton, and drops files such as
            // qpushbutton.h.
            if (name.startsWith(u'Q') && !name.contains(u'.'))
                types << name;
        }
    }
    // Iterating over a missing folder yields nothing and reports no error, so an empty set is the
    // sign of absent headers. The test has to come before the Qsci names are added, as the set
    // could not be empty after that.
    if (types.isEmpty())
        qFatal("the Qt widget headers are missing: run scripts/setup");
    types << QStringLiteral("QsciScintilla") << QStringLiteral("QsciScintillaBase")
          << QStringLiteral("QsciLexer");
    // Takes class definitions that start in the first column. "class TEditor : public QWidget" is
    // captured, while "class QMenu;" is not, because no semicolon may stand between the name and
    // the end of the match. Otherwise a class merely forward-declared in a ui header would count
    // as declared there.
    static const QRegularExpression declared(QStringLiteral("^class\\s+(\\w+)\\b[^;]*$"),
                                             QRegularExpression::MultilineOption);
    for (QDirIterator it(sourceRoot(), {QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (!path.contains(QLatin1StringView("/ui/")))
            continue;
        for (auto match = declared.globalMatch(readText(path)); match.hasNext();)
            types << match.next().captured(1);
    }
    return types;
}

} // namespace

// Checks the rule functions on small snippets first, then applies the same violations() to the
// real source tree.
class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a path, the text of a file at that path and the number of faults expected. The
    // path need not exist, since violations() works on strings.
    void rules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("faults");
        QTest::newRow("core includes a core") << "builder/compiler.cpp"
                                              << "#include \"make/makegen.h\"" << 0;
        QTest::newRow("core includes a ui") << "project/project.cpp"
                                            << "#include \"editor/ui/editor.h\"" << 1;
        QTest::newRow("core includes the app") << "make/makegen.cpp"
                                               << "#include \"app/workbench.h\"" << 1;
        QTest::newRow("shell core includes a subsystem")
            << "shell/settings.cpp" << "#include \"project/project.h\"" << 1;
        QTest::newRow("shell ui includes a subsystem")
            << "shell/ui/asker.cpp" << "#include \"project/project.h\"" << 1;
        QTest::newRow("ui includes another ui") << "project/ui/projectcommands.cpp"
                                                << "#include \"editor/ui/editortabs.h\"" << 0;
        QTest::newRow("ui includes the app") << "builder/ui/buildview.cpp"
                                             << "#include \"app/ui/mainform.h\"" << 1;
        QTest::newRow("file beside itself") << "editor/asmscanner.cpp"
                                            << "#include \"asmscanner.h\"" << 0;
        // Both names are in the set that rules() passes, and each declaration counts on its own,
        // hence 2.
        QTest::newRow("core declares a widget") << "project/projectnode.h"
                                                << "class TEditor;\nclass QMenu;" << 2;
        QTest::newRow("ui declares a widget") << "editor/ui/editortabs.h" << "class QMenu;" << 0;
    }
    void rules()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(int, faults);
        // A fixed set keeps these rows independent of the installed Qt headers and of the source
        // tree.
        const QSet<QString> widgets{QStringLiteral("QMenu"), QStringLiteral("TEditor")};
        QCOMPARE(violations(path, text, widgets).size(), faults);
    }

    void sourceTreeFollowsTheRules()
    {
        const QSet<QString> widgets = widgetTypes();
        // Proves that the scan of the ui/ headers found something. With an empty scan, forward
        // declarations of our own widgets would pass unnoticed.
        QVERIFY(widgets.contains(QStringLiteral("TEditor")));
        QStringList faults;
        int files = 0;
        for (QDirIterator it(sourceRoot(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            // Faults are gathered over all files before anything is checked, so one failing run
            // lists them all.
            faults << violations(path.mid(sourceRoot().size()), readText(path), widgets);
            ++files;
        }
        // A wrong source root would give no files and therefore no faults; the lower bound turns
        // that into a failure.
        QVERIFY(files > 50);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestLayering)
#include "tst_layering.moc"
