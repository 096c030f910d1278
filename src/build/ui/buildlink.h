#pragma once

#include <QObject>

namespace Quilor {

class MainFormLink;
class TMainForm;

// Connects the main window's builds to the editors and the project commands: a never-saved
// project is saved and the editors are written before a build, the active editor names the file
// to compile, a click in the message grid opens the file and marks the line, and closing the
// project clears the build output. A mouse button pressed in an editor closes a finished
// build's progress window. It lives as long as the window (its child).
class BuildLink : public QObject
{
    Q_OBJECT

public:
    BuildLink(TMainForm &form, MainFormLink &link);
    ~BuildLink() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainForm &m_form;
};

} // namespace Quilor
