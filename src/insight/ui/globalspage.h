#pragma once

#include <QWidget>

class QLabel;
class QSplitter;

namespace Quilor {

// The " Globals" page: the project's symbols over the current file's, each under its title.
class GlobalsPage : public QWidget
{
    Q_OBJECT

public:
    explicit GlobalsPage(QWidget *parent = nullptr);

    // Where the symbol browsers go.
    QWidget *ProjectBrowserHost() const { return m_projectHost; }
    QWidget *FileBrowserHost() const { return m_fileHost; }

private:
    QSplitter *m_splitter;
    QLabel *m_projectTitle;
    QWidget *m_projectHost;
    QLabel *m_fileTitle;
    QWidget *m_fileHost;
};

} // namespace Quilor
