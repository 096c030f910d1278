/*
 * Checks how project tree captions become rich text, plain text, clickable links and a drawn check
 * box, and how model and view follow changes to the node tree. The first test calls
 * CaptionToRichText directly. The others build their own TProject with Test::MakeSavedProject and
 * lay a ProjectTreeView over it, so the project must be set up before the view and no state passes
 * between tests. Two tests also show the view and wait for its exposure, because they measure row
 * rectangles or compare pixels.
 */
#include "project/project.h"
#include "project/ui/captiondelegate.h"
#include "project/ui/projecttreemodel.h"
#include "project/ui/projecttreeview.h"

#include "support/testsupport.h"

#include <QTest>

using namespace Quilor;

class TstProjectTreeView : public QObject
{
    Q_OBJECT

private slots:
    void captionToRichText_data();
    void captionToRichText();
    void plainTextOfNewProjectCaptions_data();
    void plainTextOfNewProjectCaptions();
    void linksAreAnchorsWhereTheyAreDrawn();
    void checkBoxShowsTheImageTag();
    void treeFollowsInsertsAndRemovals();
};

void TstProjectTreeView::captionToRichText_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("rich");
    QTest::addColumn<QList<int>>("images");
    const QString img = QStringLiteral("<img src=\"idx:%1\" width=\"16\" height=\"16\">");
    QTest::newRow("picture and bold")
        << "<IMG src=\"idx:1\"><b> Files</b>" << img.arg(1) + "<b> Files</b>" << QList<int>{1};
    // The trailing <BR> is expected to vanish, while the link passes through unchanged, including
    // its closing tag in the other letter case.
    QTest::newRow("setting: the closing break shows nothing")
        << "<IMG src=\"idx:36\"> Optimization: <a href=\"optim\">Size</A><BR>"
        << img.arg(36) + " Optimization: <a href=\"optim\">Size</A>" << QList<int>{36};
    QTest::newRow("segment keeps both links")
        << "<IMG src=\"idx:19\"> <a href=\"name\">boot</A>  at  <a href=\"addr\">1F00</A>"
        << img.arg(19) + " <a href=\"name\">boot</A>  at  <a href=\"addr\">1F00</A>"
        << QList<int>{19};
    // Unknown markup is shown as text: "R&D" gets its ampersand escaped and "<x>" turns into
    // "&lt;x>", where escaping the opening bracket is enough. The "&amp;" that is already an
    // entity must not become "&amp;amp;".
    QTest::newRow("folder name with markup characters stays text")
        << "<IMG src=\"idx:26\"> R&D <x> &amp;" << img.arg(26) + " R&amp;D &lt;x> &amp;"
        << QList<int>{26};
    // A caption without a picture tag reports no image, and its leading blank survives.
    QTest::newRow("check box caption") << " list"
                                       << " list" << QList<int>{};
}

void TstProjectTreeView::captionToRichText()
{
    QFETCH(QString, caption);
    QFETCH(QString, rich);
    QFETCH(QList<int>, images);
    // CaptionToRichText fills this list through the pointer, with the indexes of the pictures it
    // met, so "idx:36" gives the single entry 36.
    QList<int> found;
    QCOMPARE(CaptionToRichText(caption, &found), rich);
    QCOMPARE(found, images);
}

// Keys are the ones NodeForKey understands, apart from "root", which the test maps to RootNode
// itself. The texts are what a fresh project shows once pictures and link tags are gone.
void TstProjectTreeView::plainTextOfNewProjectCaptions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("root") << "root"
                          << "_NewProject";
    QTest::newRow("cpu") << "cpu"
                         << "atmega128";
    QTest::newRow("clock") << "clock"
                           << "8000000 Hz";
    QTest::newRow("optim") << "optim"
                           << "Optimization: Size";
    QTest::newRow("printf") << "printf"
                            << "printf: Standard";
    QTest::newRow("DbgFormat") << "DbgFormat"
                               << "Debug Format: ELF/DWARF-2";
}

void TstProjectTreeView::plainTextOfNewProjectCaptions()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    TProject project;
    Test::MakeSavedProject(project);
    ProjectTreeView view(project);
    const ProjectNode *node = key == u"root" ? project.RootNode : project.NodeForKey(key);
    // data() without an argument asks for the display role, so this is the plain text of the model
    // and not the rich text that the delegate draws.
    QCOMPARE(view.projectModel()->indexOf(node).data().toString(), text);
}

void TstProjectTreeView::linksAreAnchorsWhereTheyAreDrawn()
{
    TProject project;
    Test::MakeSavedProject(project);
    ProjectTreeView view(project);
    view.resize(400, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The cast is unchecked: it relies on the view having installed a CaptionDelegate as its item
    // delegate.
    auto *delegate = static_cast<CaptionDelegate *>(view.itemDelegate());

    for (ProjectNode *node : {project.OptimNode, project.ClockNode}) {
        const QModelIndex index = view.projectModel()->indexOf(node);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualRect(index);
        QStringList keys;
        // Sweeps along the middle of the row in steps of two pixels. The points count from the
        // row's own corner: x starts at 0 and the offset of option.rect is not added.
        for (int x = 0; x < option.rect.width(); x += 2) {
            const QString key = delegate->anchorAt(option, index, {x, option.rect.height() / 2});
            // Keeps a key only when it differs from the one before. Hits of "", "", "optim",
            // "optim", "" shrink to "", "optim", "", which joined with bars read "|optim|".
            if (keys.isEmpty() || keys.last() != key)
                keys << key;
        }
        // Picture and label first, then the link, then (for the clock) the unit outside it.
        const QString expected =
            node == project.OptimNode ? QStringLiteral("|optim|") : QStringLiteral("|clock|");
        // The leading bar proves that the row starts outside the link, and the closing bar that
        // the link ends before the row does. Comparing just the start leaves open what follows
        // further right.
        QVERIFY2(keys.join(u'|').startsWith(expected), qPrintable(keys.join(u'|')));
    }
}

void TstProjectTreeView::checkBoxShowsTheImageTag()
{
    TProject project;
    Test::MakeSavedProject(project);
    ProjectTreeView view(project);
    view.resize(400, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex list = view.projectModel()->indexOf(project.ListNode);
    QStyleOptionViewItem option;
    // Only the rectangle is set, as the box position is worked out from that alone here.
    option.rect = view.visualRect(list);
    const QRect box = CaptionDelegate::checkBoxRect(option);
    // QRect::right() is the last pixel inside the box, so the box has to fit within the first 18
    // pixels of the row.
    QVERIFY(box.left() >= option.rect.left() && box.right() < option.rect.left() + 18);

    // Renders just the box area of the viewport anew at each call, so the image shows the node's
    // tag at that moment.
    auto boxImage = [&] {
        return view.viewport()->grab(box).toImage();
    };
    // The list node has to start out checked: the last comparison sets ImageTag::Checked and
    // expects exactly this image back.
    const QImage checked = boxImage();
    project.SetImageIndex(project.ListNode, ImageTag::Unchecked);
    const QImage unchecked = boxImage();
    QVERIFY(checked != unchecked);
    project.SetImageIndex(project.ListNode, ImageTag::Checked);
    QCOMPARE(boxImage(), checked);
    QVERIFY(view.sizeHintForRow(0) >= 18);
}

void TstProjectTreeView::treeFollowsInsertsAndRemovals()
{
    TProject project;
    Test::MakeSavedProject(project);
    ProjectTreeView view(project);
    ProjectTreeModel *model = view.projectModel();
    // This index is kept across the inserts below. That works because they add rows beneath the
    // files node and do not move the node itself.
    const QModelIndex files = model->indexOf(project.FilesNode);
    QCOMPARE(model->rowCount(files), 1);
    auto folder = std::make_unique<ProjectNode>(QStringLiteral("<IMG src=\"idx:26\"> New_Folder"),
                                                ImageTag::Folder);
    // The flag is set while the folder is still childless and outside the tree. The view has to
    // take it over from the node, which is checked after the child has been added.
    folder->Expanded = true;
    // The tree takes ownership of the node; the returned pointer is used to reach it as long as it
    // stays in the tree.
    ProjectNode *added = project.InsertNode(project.FilesNode, 1, std::move(folder));
    project.InsertNode(added, 0,
                       std::make_unique<ProjectNode>(QStringLiteral("<IMG src=\"idx:4\"> a.c")));
    QCOMPARE(model->rowCount(files), 2);
    QCOMPARE(model->index(1, 0, files).data().toString(), QStringLiteral("New_Folder"));
    QVERIFY(view.isExpanded(model->indexOf(added)));
    QCOMPARE(model->index(0, 0, model->indexOf(added)).data().toString(), QStringLiteral("a.c"));

    // The reverse direction: collapsing in the view must write back to the node's Expanded flag.
    view.collapse(model->indexOf(added));
    QVERIFY(!added->Expanded);
    project.TakeNode(added);
    QCOMPARE(model->rowCount(files), 1);
    project.ClearTree();
    // The files node is gone by now, so the old index is not used again and the top-level rows are
    // counted instead.
    QCOMPARE(model->rowCount(), 0);
}

QTEST_MAIN(TstProjectTreeView)
#include "tst_projecttreeview.moc"
