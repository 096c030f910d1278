#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace Quilor {

// "Select WinAVR folder": an HTML message over a folder tree, OK and Cancel.
class TSelectDir : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectDir(QWidget *parent = nullptr);

    // Shows the chooser modally; the full path of the chosen folder, empty when cancelled. OK is
    // only possible with a folder selected.
    QString Execute(const QString &html, const QString &startFolder);

    QLabel *HTMLStaticText1;
    QTreeView *ShellView;
    QPushButton *OkButton;
    QPushButton *CancelButton;

    QString SelectedFolder() const;
    void SelectFolder(const QString &folder);

private:
    QFileSystemModel *m_model;
};

} // namespace Quilor
