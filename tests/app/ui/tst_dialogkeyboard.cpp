// Every dialog as a keyboard-only user and a screen reader meet it: each control it shows is
// reached with Tab, each button and field has a name to read, Return has a default button to
// press and Escape closes the dialog.
#include "backup/ui/restoreprogresswindow.h"
#include "builder/ui/compileprogressform.h"
#include "builder/ui/programmerdialog.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "editor/ui/gotolinedialog.h"
#include "insight/quickopenindex.h"
#include "insight/ui/quickopenwindow.h"
#include "insight/ui/symbolchooser.h"
#include "project/parserlink.h"
#include "project/project.h"
#include "project/ui/memorysegmentdialog.h"
#include "project/ui/valueeditor.h"
#include "shell/ui/aboutwindow.h"
#include "shell/ui/folderchooser.h"
#include "shell/ui/headerscanwindow.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/recoverunsavedwindow.h"
#include "shell/ui/savemodifiedwindow.h"
#include "support/ui/accessibilityaudit.h"
#include "tools/ui/editoroptionsdialog.h"
#include "tools/ui/findform.h"
#include "tools/ui/gutterattributeeditor.h"
#include "tools/ui/highlightattributeeditor.h"
#include "tools/ui/keystrokeeditor.h"
#include "tools/ui/pagesetupdialog.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Quilor;

namespace {

// isVisibleTo leaves out what sits on a hidden page, such as a tab that is not in front, so Tab is
// not expected to get there.
bool isShown(const QWidget *widget, const QWidget *window)
{
    return widget->isVisibleTo(window) && widget->isEnabled();
}

// A widget with a focus proxy hands the focus on and is never the focus widget itself; without
// this test it would be reported as unreached.
bool takesTabFocus(const QWidget *widget, const QWidget *window)
{
    return (widget->focusPolicy() & Qt::TabFocus) && isShown(widget, window) &&
           !widget->focusProxy();
}

// The widgets Tab visits from the one that has the focus when the dialog opens, once round;
// the focus is back where it started.
QSet<QWidget *> tabRound()
{
    QSet<QWidget *> reached;
    QWidget *const first = QApplication::focusWidget();
    // Ends at the first widget met twice. With A, B and C in the chain the focus goes A, B, C, A
    // and the set holds all three. No focus at all gives an empty set, and a field that keeps Tab
    // for itself ends the round early, so the widgets after it are reported.
    for (QWidget *focus = first; focus && !reached.contains(focus);
         focus = QApplication::focusWidget()) {
        reached.insert(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return reached;
}

// Dialogs that delete themselves on close are owned by the test only until then.
using DialogFactory = std::function<QDialog *()>;

// The find window needs editor tabs to search in.
struct FindHost
{
    // The order of the members matters: tabs is built from pages, project and parser and so comes
    // last, which also makes it the first to be destroyed. The page widget belongs to main through
    // its parent.
    QWidget main;
    QTabWidget *pages = new QTabWidget(&main);
    TProject project;
    NullParserLink parser;
    EditorTabs tabs{pages, project, parser};
};

} // namespace

// Lets a factory be a column of the test data. The macro specialises a template of Qt's and so has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DialogFactory)

class TestDialogKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void dialogs_data();
    void dialogs();

private:
    // Members rather than locals of the data function: the factories capture this and run later,
    // when that function has long returned.
    FindHost m_findHost;
    TProject m_project;
};

void TestDialogKeyboard::dialogs_data()
{
    // Rows hold factories, not dialogs, because Qt Test fills the whole table before the first row
    // runs. Each dialog is thus created only for its own turn, and never while another one is
    // open.
    QTest::addColumn<DialogFactory>("factory");
    // False only skips the check for a default button; it does not demand that there is none.
    QTest::addColumn<bool>("returnHasDefault");
    // The progress windows take Escape as their Cancel button: it stops the work, not the window.
    QTest::addColumn<bool>("escapeCloses");

    QTest::newRow("message box") << DialogFactory([] {
        auto *box = new TMyMsgBox;
        box->Prepare(QStringLiteral("Save changes?"), MsgKind::Confirmation,
                     MsgButton::Yes | MsgButton::No | MsgButton::Cancel, true);
        return box;
    }) << true << true;
    QTest::newRow("save modified") << DialogFactory([] {
        auto *form = new TSaveOnCloseForm;
        form->Fill({{QStringLiteral("Project"), true}, {QStringLiteral("main.c"), true}});
        return form;
    }) << true << true;
    QTest::newRow("recover unsaved") << DialogFactory([] {
        auto *window = new RecoverUnsavedWindow;
        window->Fill({});
        return window;
    }) << true << true;
    QTest::newRow("about") << DialogFactory([] { return new TAboutForm(); }) << true << true;
    QTest::newRow("folder chooser")
        << DialogFactory([] { return new TSelectDir(); }) << true << true;
    // The first flag is false here, so Return is not checked, but Escape still has to close the
    // window.
    QTest::newRow("header scan") << DialogFactory([] { return new TScanWinAVR(); }) << false
                                 << true;
    QTest::newRow("compile progress")
        << DialogFactory([] { return new TCompileProgressForm(); }) << true << false;
    QTest::newRow("restore progress")
        << DialogFactory([] { return new TRestPrjFrm(); }) << false << false;
    QTest::newRow("programmer") << DialogFactory([] {
        return new ProgrammerDialog(
            ProgrammerSettings{},
            QList<AvrdudeEntry>{{QStringLiteral("usbasp"), QStringLiteral("USBasp")}},
            QStringList{QStringLiteral("/dev/ttyUSB0")});
    }) << true << true;
    QTest::newRow("go to line") << DialogFactory([] { return new GoToLineDialog(100, 5); }) << true
                                << true;
    QTest::newRow("quick open") << DialogFactory([] {
        QuickOpenIndex index;
        index.AddFiles({QStringLiteral("/p/main.c")}, QStringLiteral("/p"));
        return new QuickOpenWindow(index, nullptr);
    }) << false << true; // Return in the field opens the match
    // Two targets with the same name in different files give the chooser a real choice to show.
    QTest::newRow("symbol chooser") << DialogFactory([] {
        SymbolTarget a{QStringLiteral("f"), QStringLiteral("/p/a.c"), 3, QStringLiteral("int f()")};
        SymbolTarget b{QStringLiteral("f"), QStringLiteral("/p/b.c"), 9, QStringLiteral("int f()")};
        return new SymbolChooser(QStringLiteral("f"), QList<SymbolTarget>{a, b},
                                 QStringLiteral("/p"), nullptr);
    }) << true << true;
    // The find window gets its tabs and its parent from the host member, which therefore has to
    // outlive it; each dialog is deleted at the end of its row.
    QTest::newRow("find") << DialogFactory([this] {
        return new TFindForm(m_findHost.tabs, &m_findHost.main);
    }) << true << true;
    QTest::newRow("editor options")
        << DialogFactory([] { return new TEditSetForm(); }) << true << true;
    QTest::newRow("highlight attributes")
        << DialogFactory([] { return new THlAtr(); }) << true << true;
    QTest::newRow("gutter attributes")
        << DialogFactory([] { return new TGutAtr(); }) << true << true;
    QTest::newRow("page setup") << DialogFactory([] { return new TPageSetupDlg(); }) << true
                                << true;
    QTest::newRow("key bindings") << DialogFactory([] {
        return new KeystrokeEditor(QList<KeyBinding>{}, QList<int>{});
    }) << true << true;
    QTest::newRow("memory segment") << DialogFactory([] {
        auto *form = new TMemSegmentForm;
        form->Prepare(QStringLiteral("New segment"));
        return form;
    }) << true << true;
    QTest::newRow("value editor") << DialogFactory([this] { return new ValueEditor(m_project); })
                                  << true << true;
}

// Gathers what it needs in a fixed order: names and the default button first, then the Tab round,
// and Escape last because it may destroy the dialog.
void TestDialogKeyboard::dialogs()
{
    QFETCH(DialogFactory, factory);
    QFETCH(bool, returnHasDefault);
    QFETCH(bool, escapeCloses);
    // Becomes null if the dialog deletes itself on closing. The guard below then deletes nothing;
    // otherwise it frees the dialog, also when a failed check returns early.
    QPointer<QDialog> dialog = factory();
    const auto cleanUp = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->show();
    dialog->activateWindow();
    // The Tab round starts from the focus widget, so the window has to be active first.
    QVERIFY(QTest::qWaitForWindowActive(dialog.data()));

    const QStringList unnamed = Test::UnnamedControls(*dialog);
    // Before Tab moves the focus: a button with the focus is the default while it has it.
    const auto buttons = dialog->findChildren<QPushButton *>();
    // Hidden default buttons don't count, as Return could not press them.
    const bool hasDefault = std::any_of(buttons.begin(), buttons.end(), [&](QPushButton *button) {
        return button->isVisibleTo(dialog.data()) && button->isDefault();
    });
    QStringList unreached;
    const QSet<QWidget *> reached = tabRound();
    const auto widgets = dialog->findChildren<QWidget *>();
    // Compares what should take Tab with what the round visited, and collects all misses so that
    // one failure lists them together.
    for (QWidget *widget : widgets) {
        if (takesTabFocus(widget, dialog.data()) && !reached.contains(widget))
            unreached << Test::DescribeWidget(widget);
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable("no accessible name: " + unnamed.join(", ")));
    QVERIFY2(unreached.isEmpty(), qPrintable("not reached with Tab: " + unreached.join(", ")));
    if (returnHasDefault)
        QVERIFY2(hasDefault, "no default button for Return");

    if (!escapeCloses)
        return;
    // Goes to the widget with the focus, as a real key press would, so a field that swallows
    // Escape makes the test fail. With no focus the dialog itself gets the key.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(),
                    Qt::Key_Escape);
    // Closed means either deleted or hidden. The pointer is tested first, since a self-deleting
    // dialog may be gone already, and polling lets a deferred deletion happen.
    QTRY_VERIFY2(!dialog || !dialog->isVisible(), "Escape did not close the dialog");
}

QTEST_MAIN(TestDialogKeyboard)
#include "tst_dialogkeyboard.moc"
