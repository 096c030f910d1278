#include "insight/ui/globalspage.h"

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
    auto titled = [this](QLabel *&title, QWidget *&host, const char *hostName,
                         const QString &caption) {
        auto *box = new QWidget(m_splitter);
        QVBoxLayout *layout = TightLayout(box);
        title = new QLabel(caption, box);
        title->setTextFormat(Qt::PlainText);
        title->setContentsMargins(Scaled(4, this), Scaled(2, this), 0, Scaled(2, this));
        host = new QWidget(box);
        host->setObjectName(QLatin1StringView(hostName));
        TightLayout(host);
        layout->addWidget(title);
        layout->addWidget(host, 1);
    };
    titled(m_projectTitle, m_projectHost, "ProjectClbHost", QStringLiteral("Project"));
    titled(m_fileTitle, m_fileHost, "FileClbHost", QString());
    TightLayout(this)->addWidget(m_splitter);
}

} // namespace Quilor
