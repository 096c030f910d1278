/*
 * Stacks two symbol browsers in a splitter, one filtered to the project and one to the current
 * file. Both share a parser and pass their clicks on through the page's own select signal. Trees
 * are rebuilt only by Refresh while the page is visible, so the shown signal is the cue to refresh
 * a page that missed changes while hidden.
 */
#include "insight/ui/globalspage.h"

#include "insight/ui/classbrowser.h"
#include "shell/filenames.h"
#include "shell/ui/scaling.h"
#include "shell/ui/sheets.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace Quilor {

GlobalsPage::GlobalsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GlobalsPage"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("GlobalsSplitter"));
    m_splitter->setHandleWidth(Scaled(2, this));
    m_splitter->setChildrenCollapsible(false);
    // Builds one titled half and stores its widgets in the members passed by reference. Creating
    // the box with the splitter as parent also adds it there, so the order of the two calls below
    // puts the project on top.
    auto titled = [this](QWidget *&box, QLabel *&title, TClassBrowser *&browser, TShowFilter filter,
                         const char *boxName, const char *labelName, const char *browserName,
                         const QString &accessibleName) {
        box = new QWidget(m_splitter);
        box->setObjectName(QLatin1StringView(boxName));
        QVBoxLayout *layout = TightLayout(box);
        title = new QLabel(box);
        title->setObjectName(QLatin1StringView(labelName));
        title->setTextFormat(Qt::PlainText);
        title->setContentsMargins(Scaled(4, this), Scaled(2, this), 0, Scaled(2, this));
        browser = new TClassBrowser(box);
        browser->setObjectName(QLatin1StringView(browserName));
        browser->setAccessibleName(accessibleName);
        browser->SetShowFilter(filter);
        layout->addWidget(title);
        layout->addWidget(browser, 1);
        connect(browser, &TClassBrowser::select, this, &GlobalsPage::select);
    };
    titled(m_projectBox, m_projectLabel, m_projectClb, TShowFilter::sfProject, "ProjectClbBox",
           "ProjectLabel", "ProjectClb", QStringLiteral("Project symbols"));
    titled(m_fileContainer, m_fileLabel, m_fileClb, TShowFilter::sfCurrent, "FileClbContainer",
           "FileLabel", "FileClb", QStringLiteral("File symbols"));
    m_projectLabel->setText(QStringLiteral("Project"));
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    TightLayout(this)->addWidget(m_splitter);
}

void GlobalsPage::SetParser(ParserEngine *parser)
{
    m_projectClb->SetParser(parser);
    m_fileClb->SetParser(parser);
}

void GlobalsPage::Refresh(bool projectHasFiles)
{
    // Skips the cost of rebuilding trees nobody sees; they keep their old content until a Refresh
    // while the page is visible.
    if (!isVisible())
        return;
    showFileName();
    // Hiding the upper part leaves the splitter to the lower one; showing it again brings back
    // the heights the user gave them.
    m_projectBox->setVisible(projectHasFiles);
    m_fileClb->RebuildTree();
    // The project tree is rebuilt only when its box is shown, so without project files it keeps
    // its earlier content until ClearTrees or a later rebuild.
    if (projectHasFiles)
        m_projectClb->RebuildTree();
}

void GlobalsPage::SetCurrentFile(const QString &path)
{
    m_fileClb->SetCurrentFile(path);
    showFileName();
}

void GlobalsPage::ClearTrees()
{
    m_projectClb->ClearTree();
    m_fileClb->ClearTree();
}

void GlobalsPage::showFileName()
{
    // The title is read back from the browser, which holds the current file, so the page keeps no
    // second copy of the path.
    m_fileLabel->setText(FileNamePart(m_fileClb->CurrentFile()));
}

void GlobalsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt already counts the widget as visible during its show event, so a slot that calls Refresh
    // from here gets past the visibility check.
    emit shown();
}

} // namespace Quilor
