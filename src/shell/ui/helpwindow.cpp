/*
 * Shows the bundled manual in a window of its own and maps a help context number to an anchor in
 * its single page, with the contents as the fallback.
 */
#include "shell/ui/helpwindow.h"

#include "shell/ui/scaling.h"

#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace Quilor {

THelpWindow::THelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Quilor Help"));
    Browser = new QTextBrowser(this);
    Browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(Scaled(640, this), Scaled(560, this));
    // A plain QWidget does not close on Escape as a QDialog does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

QString THelpWindow::AnchorOf(int context)
{
    switch (context) {
    case kProjectTreeHelpContext:
        return QStringLiteral("project-tree");
    default:
        return QStringLiteral("contents");
    }
}

void THelpWindow::ShowContext(int context)
{
    QUrl url(QStringLiteral("qrc:/help/index.html"));
    url.setFragment(AnchorOf(context));
    Browser->setSource(url);
    // Scrolls explicitly as well, so asking for the same topic again returns to it after the user
    // has scrolled away.
    Browser->scrollToAnchor(AnchorOf(context));
    show();
    raise();
    activateWindow();
}

} // namespace Quilor
