#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace Quilor {

class EditControl;

// The small "Go to Line" dialog: one number between 1 and the file's last line, the caret's line
// to start with.
class GoToLineDialog : public QDialog
{
    Q_OBJECT

public:
    GoToLineDialog(int lastLine, int currentLine, QWidget *parent = nullptr);

    int Line() const;

    QLabel *Prompt; // "Go to line (1–N):"
    QSpinBox *LineBox;
};

// The command: asks for a line of `edit`'s text and moves the caret there, the line centred in
// view; the focus goes back to the text either way.
void GoToLineExecute(EditControl &edit, QWidget *parent);

} // namespace Quilor
