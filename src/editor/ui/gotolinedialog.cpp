#include "editor/ui/gotolinedialog.h"

#include "editor/ui/editcontrol.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace Quilor {

namespace {

// The line a line break ends is the last one; the empty place after it is not a line of the
// file.
int lastLineOf(const EditControl &edit)
{
    const int count = edit.LineCount();
    return count > 1 && edit.Line(count).isEmpty() ? count - 1 : count;
}

} // namespace

GoToLineDialog::GoToLineDialog(int lastLine, int currentLine, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GoToLineDialog"));
    setWindowTitle(QStringLiteral("Go to Line"));
    lastLine = std::max(lastLine, 1);
    Prompt = new QLabel(QStringLiteral("Go to line (1\u2013%1):").arg(lastLine), this);
    LineBox = new QSpinBox(this);
    LineBox->setRange(1, lastLine);
    LineBox->setValue(std::clamp(currentLine, 1, lastLine));
    LineBox->selectAll();
    Prompt->setBuddy(LineBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Prompt);
    layout->addWidget(LineBox);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int GoToLineDialog::Line() const
{
    return LineBox->value();
}

void GoToLineExecute(EditControl &edit, QWidget *parent)
{
    GoToLineDialog dialog(lastLineOf(edit), edit.CaretXY().line, parent);
    if (dialog.exec() == QDialog::Accepted)
        edit.GotoLineAndCenter(dialog.Line());
    edit.TakeFocus();
}

} // namespace Quilor
