/*
 * Opens the log's context menu as a user would and checks its save, copy, column mode and
 * select-all entries. Panel puts a fixed text into a real build panel, and the entries are found
 * by object name and triggered. Dialogs are answered from a list filled beforehand, so a test must
 * queue its answers before it triggers an entry. Results are read from the disk, the clipboard or
 * the control's selection.
 */
#include "builder/ui/buildlog.h"
#include "builder/ui/buildpanel.h"
#include "builder/ui/logpopupmenu.h"
#include "support/testsupport.h"
#include "support/ui/scriptedasker.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;
using Quilor::Test::ScriptedAsker;

namespace {

// Keeps each request for the checks and leaves the answer to the scripted base.
struct RecordingAsker : ScriptedAsker
{
    QList<FileDialogRequest> requests;
    QString SaveFile(const FileDialogRequest &request) override
    {
        requests << request;
        return ScriptedAsker::SaveFile(request);
    }
};

// A build's output as the log shows it: CR LF and LF lines, a tab, a non-ASCII quote, no line end
// after the last line.
const QString kLog = QStringLiteral(
    "make -f blink.qlm all\r\nmain.c:20:5: error: \u2018x\u2019 undeclared\n\tcount = x;\nDone");

// The references are bound to parts of `panel`, and `panel` is built on `splitter`, so the members
// must stay in this order.
struct Panel
{
    QSplitter splitter;
    BuildPanel panel{&splitter};
    QsciScintilla &log = panel.Log();
    LogPopupMenu &menu = panel.LogMenu();

    Panel()
    {
        SetBuildLogText(log, kLog);
        splitter.resize(600, 400);
        splitter.show();
    }
    QAction *entry(const char *name) const
    {
        return menu.Menu()->findChild<QAction *>(QLatin1StringView(name));
    }
    void popUp()
    {
        // The event carries the same point twice, local to the viewport and on the screen, as a
        // real right click would.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10),
                                log.viewport()->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(log.viewport(), &event);
        QTRY_VERIFY(menu.Menu()->isVisible());
    }
};

} // namespace

class TstLogPopupMenu : public QObject
{
    Q_OBJECT

private slots:
    void saveToFile_data();
    void saveToFile();
    void copyOnlyWithSelection();
    void selectAllLeavesColumnMode();
};

void TstLogPopupMenu::saveToFile_data()
{
    QTest::addColumn<QString>("chosen"); // relative to a temporary folder; empty cancels
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("errorShown");
    QTest::newRow("the log's text exactly") << "build.txt" << true << false;
    QTest::newRow("over an older file") << "old.log" << true << false;
    QTest::newRow("cancelled") << "" << false << false;
    // "old.log" is a file, so no path below it can be created and the save has to fail with a
    // message.
    QTest::newRow("a folder that cannot exist") << "old.log/build.txt" << false << true;
    QTest::newRow("a link to another file, left as it is") << "link.log" << false << true;
}

void TstLogPopupMenu::saveToFile()
{
    QFETCH(QString, chosen);
    QFETCH(bool, written);
    QFETCH(bool, errorShown);

    QTemporaryDir dir;
    const QByteArray older("an older log, longer than the new one would be if cut short\n");
    Test::writeBytes(dir.filePath(QStringLiteral("old.log")), older);
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("old.log")),
                        dir.filePath(QStringLiteral("link.log"))));
    RecordingAsker asker;
    const QString path = chosen.isEmpty() ? QString() : dir.filePath(chosen);
    // Answers are used in order: the file dialog takes the path first, and a failed save then
    // needs an Ok for its error message. The dialog counts as a question too, hence 2 questions
    // with an error and 1 without.
    asker.answers << path;
    if (errorShown)
        asker.answers << MsgResult::Ok;
    Panel p;
    p.popUp();
    p.entry("LogSave")->trigger();

    QCOMPARE(asker.requests.size(), 1);
    QCOMPARE(asker.requests[0].filter,
             QStringLiteral("Text File (*.txt);;Log File (*.log);;All Files (*)"));
    QCOMPARE(asker.requests[0].defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(asker.questions.size(), errorShown ? 2 : 1);
    if (errorShown)
        QCOMPARE(asker.questions[1].msgKind, MsgKind::Error);
    // Comparing raw bytes shows that CR LF and LF are kept as they are, that the quotes are
    // written as UTF-8 and that no line end is added.
    if (written)
        QCOMPARE(Test::readBytes(path), kLog.toUtf8());
    else if (chosen == u"link.log")
        QVERIFY(QFileInfo(path).isSymLink());
    else if (!path.isEmpty())
        QVERIFY(!QFile::exists(path));
    // Unless it was chosen itself, the older file must be unchanged. For "link.log" this shows
    // that nothing was written through the link.
    if (chosen != u"old.log")
        QCOMPARE(Test::readBytes(dir.filePath(QStringLiteral("old.log"))), older);
}

void TstLogPopupMenu::copyOnlyWithSelection()
{
    Panel p;
    p.popUp();
    QVERIFY(!p.entry("LogCopyMnu")->isEnabled());
    p.menu.Menu()->hide();
    // Lines and columns count from 0, so this selects columns 0 to 6 of the second line, "main.c".
    // The menu is opened again because the entry's state is checked afresh at each opening.
    p.log.setSelection(1, 0, 1, 6);
    p.popUp();
    QVERIFY(p.entry("LogCopyMnu")->isEnabled());
    p.entry("LogCopyMnu")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("main.c"));
    p.menu.Menu()->hide();
}

void TstLogPopupMenu::selectAllLeavesColumnMode()
{
    Panel p;
    p.entry("LogColModeMnu")->trigger();
    QVERIFY(p.menu.ColumnMode());
    // Asking for the x of position 0 finds where the text begins, past any margin. The 0L picks
    // the overload taking a number; a plain 0 would be ambiguous with the pointer ones.
    const QPoint from(p.log.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 0L) + 2, 4);
    QTest::mousePress(p.log.viewport(), Qt::LeftButton, {}, from);
    // Moving down as well as right takes the selection over several lines, where a rectangle
    // differs from ordinary selected text.
    QTest::mouseMove(p.log.viewport(), from + QPoint(30, 30));
    QTest::mouseRelease(p.log.viewport(), Qt::LeftButton, {}, from + QPoint(30, 30));
    QVERIFY(p.log.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));

    // Ctrl+A in the log is the menu's Select All.
    p.log.setFocus();
    QTest::keyClick(&p.log, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!p.menu.ColumnMode());
    QVERIFY(!p.entry("LogColModeMnu")->isChecked());
    QVERIFY(!p.log.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
    // The whole text, line ends included, shows that the selection is a plain one again and not a
    // block of columns.
    QCOMPARE(p.log.selectedText(), kLog);
}

QTEST_MAIN(TstLogPopupMenu)
#include "tst_logpopupmenu.moc"
