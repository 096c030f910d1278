#pragma once

#include <QWidget>

class QLabel;
class QSplitter;

namespace Quilor {

class ParserEngine;
class TClassBrowser;

// The " Globals" page: the project's symbols (`ProjectClb`) over the current file's (`FileClb`),
// each under its title.
class GlobalsPage : public QWidget
{
    Q_OBJECT

public:
    explicit GlobalsPage(QWidget *parent = nullptr);

    TClassBrowser &ProjectClb() const { return *m_projectClb; }
    TClassBrowser &FileClb() const { return *m_fileClb; }
    void SetParser(ParserEngine *parser);

    // Builds both browsers again while the page shows; without project files only the current
    // file's browser is there, filling the page.
    void Refresh(bool projectHasFiles);
    // The file whose symbols the lower browser shows; its title names it.
    void SetCurrentFile(const QString &path);
    void ClearTrees();

signals:
    // The page has been brought into view.
    void shown();
    // A symbol was clicked in either browser.
    void select(const QString &fileName, int line);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showFileName();

    QSplitter *m_splitter;
    QWidget *m_projectBox;
    QLabel *m_projectLabel;
    TClassBrowser *m_projectClb;
    QWidget *m_fileContainer;
    QLabel *m_fileLabel;
    TClassBrowser *m_fileClb;
};

} // namespace Quilor
