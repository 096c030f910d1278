#pragma once

#include "builder/avrdude.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace Quilor {

// Options -> Programmer...: the programmer from avrdude's list (searchable by id and
// description; the first match is chosen, and the arrow keys move through the matches while the
// search keeps the focus), the port (the serial ports present, or typed), the baud rate (empty for
// the programmer's own) and extra avrdude options, written as on a command line ("-B 10 -x
// \"a b\""). OK is refused, with the reason shown, while the extra options are not acceptable.
class ProgrammerDialog : public QDialog
{
    Q_OBJECT

public:
    ProgrammerDialog(const ProgrammerSettings &settings, const QList<AvrdudeEntry> &programmers,
                     const QStringList &ports, QWidget *parent = nullptr);

    // The settings as the fields hold them.
    ProgrammerSettings Result() const;

    QLineEdit *SearchEdit;
    QTreeWidget *ProgrammerList; // id, description
    QComboBox *PortBox;
    QComboBox *BaudBox;
    QLineEdit *OptionsEdit;
    QLabel *Problem; // why OK was refused; plain text

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Filter(const QString &text);
    QString ChosenId() const;
};

} // namespace Quilor
