/*
 * Lets the user pick an avrdude programmer, port, baud rate and extra options, starting from the
 * settings passed in. The widgets are the only state: the constructor fills them, Result reads
 * them back, and accept closes the dialog only when what Result gives passes its checks. Typing in
 * the search field runs Filter, which hides rows and keeps the list's current item on a visible
 * one. ChosenId turns that current item into the id, so filtering and choosing share one
 * selection.
 */
#include "builder/ui/programmerdialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quilor {

namespace {

constexpr int kBaudRates[] = {19200, 57600, 115200};

} // namespace

ProgrammerDialog::ProgrammerDialog(const ProgrammerSettings &settings,
                                   const QList<AvrdudeEntry> &programmers, const QStringList &ports,
                                   QWidget *parent)
    : QDialog(parent), SearchEdit(new QLineEdit(this)), ProgrammerList(new QTreeWidget(this)),
      PortBox(new QComboBox(this)), BaudBox(new QComboBox(this)), OptionsEdit(new QLineEdit(this)),
      Problem(new QLabel(this))
{
    setObjectName(QStringLiteral("ProgrammerDialog"));
    setWindowTitle(QStringLiteral("Programmer"));

    SearchEdit->setPlaceholderText(QStringLiteral("Search by id or description"));
    SearchEdit->setClearButtonEnabled(true);
    ProgrammerList->setColumnCount(2);
    ProgrammerList->setHeaderLabels({QStringLiteral("Id"), QStringLiteral("Description")});
    ProgrammerList->setRootIsDecorated(false);
    ProgrammerList->setUniformRowHeights(true);
    ProgrammerList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A copy, because an entry for an unlisted id may be put in front and the caller's list is
    // const.
    QList<AvrdudeEntry> entries = programmers;
    // A chosen id the installed avrdude does not list stays choosable, and visibly unknown.
    if (!settings.Id.isEmpty() && !FindAvrdudeEntry(settings.Id, entries))
        entries.prepend({settings.Id, QStringLiteral("(not known to this avrdude)")});
    for (const AvrdudeEntry &entry : entries) {
        auto *item = new QTreeWidgetItem(ProgrammerList, {entry.Id, entry.Description});
        // Case is ignored, so a stored "USBasp" selects a listed "usbasp"; Result then gives the
        // list's spelling.
        if (entry.Id.compare(settings.Id, Qt::CaseInsensitive) == 0)
            ProgrammerList->setCurrentItem(item);
    }

    PortBox->setEditable(true);
    PortBox->setInsertPolicy(QComboBox::NoInsert);
    PortBox->addItems(ports);
    // The field is editable, so a saved port that is not among those present is still shown and
    // kept.
    PortBox->setCurrentText(settings.Port);
    PortBox->lineEdit()->setPlaceholderText(QStringLiteral("avrdude's default"));

    BaudBox->setEditable(true);
    BaudBox->setInsertPolicy(QComboBox::NoInsert);
    BaudBox->setValidator(new QIntValidator(1, 10'000'000, BaudBox));
    // The empty first entry lets the user go back from a chosen rate to the programmer's own.
    BaudBox->addItem(QString());
    for (int rate : kBaudRates)
        BaudBox->addItem(QString::number(rate));
    // Zero or less shows as an empty field, and Result reads an empty field as 0, so "no rate"
    // survives a round trip; 57600 comes back as 57600.
    BaudBox->setCurrentText(settings.BaudRate > 0 ? QString::number(settings.BaudRate) : QString());
    BaudBox->lineEdit()->setPlaceholderText(QStringLiteral("the programmer's own"));

    OptionsEdit->setText(ProgrammerOptionsText(settings.Options));
    OptionsEdit->setPlaceholderText(QStringLiteral("for example: -B 10 -V"));
    Problem->setTextFormat(Qt::PlainText);
    Problem->setWordWrap(true);
    Problem->setStyleSheet(QStringLiteral("color: #c00000"));
    Problem->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Port:"), PortBox);
    form->addRow(QStringLiteral("&Baud rate:"), BaudBox);
    form->addRow(QStringLiteral("&Extra options:"), OptionsEdit);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("P&rogrammer:"), this);
    // QFormLayout pairs its captions with their fields by itself; this label stands outside the
    // form, so its Alt+R shortcut works only through the buddy.
    caption->setBuddy(SearchEdit);
    ProgrammerList->setAccessibleName(QStringLiteral("Programmers"));
    layout->addWidget(caption);
    layout->addWidget(SearchEdit);
    layout->addWidget(ProgrammerList, 1);
    layout->addLayout(form);
    layout->addWidget(Problem);
    layout->addWidget(buttons);
    resize(560, 460);

    connect(SearchEdit, &QLineEdit::textChanged, this, &ProgrammerDialog::Filter);
    // The search field would otherwise get its key presses directly, and eventFilter could not
    // pass any to the list.
    SearchEdit->installEventFilter(this);
    // A double click takes the same path as OK, so the same checks apply.
    connect(ProgrammerList, &QTreeWidget::itemDoubleClicked, this, &ProgrammerDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &ProgrammerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgrammerDialog::reject);
    if (QTreeWidgetItem *current = ProgrammerList->currentItem())
        ProgrammerList->scrollToItem(current);
}

ProgrammerSettings ProgrammerDialog::Result() const
{
    return {ChosenId(), PortBox->currentText().trimmed(), BaudBox->currentText().toInt(),
            ProgrammerOptionsFromText(OptionsEdit->text())};
}

// The id is checked first and the options only once there is one, so a single reason is shown at a
// time. An empty string from CheckProgrammerOptions means there is nothing to object to. On
// refusal the dialog stays open with its fields untouched.
void ProgrammerDialog::accept()
{
    const ProgrammerSettings chosen = Result();
    QString problem = chosen.Id.isEmpty() ? QStringLiteral("Choose a programmer from the list.")
                                          : CheckProgrammerOptions(chosen.Options);
    if (!problem.isEmpty()) {
        Problem->setText(problem);
        Problem->show();
        return;
    }
    QDialog::accept();
}

void ProgrammerDialog::Filter(const QString &text)
{
    // An empty search is contained in every text, so clearing the field shows all rows again.
    const QString wanted = text.trimmed();
    for (int row = 0; row < ProgrammerList->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = ProgrammerList->topLevelItem(row);
        const bool shown = item->text(0).contains(wanted, Qt::CaseInsensitive) ||
                           item->text(1).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
    // A current row that still matches is kept, even if an earlier row matches too. With rows
    // "arduino" and "usbasp" and "usbasp" current, typing "ar" hides it and makes "arduino"
    // current, while typing "s" leaves it chosen if it still matches.
    QTreeWidgetItem *current = ProgrammerList->currentItem();
    if (!current || current->isHidden()) {
        // What was typed names the programmer: the first match is taken unless one is picked.
        current = nullptr;
        for (int row = 0; row < ProgrammerList->topLevelItemCount() && !current; ++row) {
            if (!ProgrammerList->topLevelItem(row)->isHidden())
                current = ProgrammerList->topLevelItem(row);
        }
        // With no match this clears the current item, so ChosenId is empty and accept refuses
        // until the search is changed or a row is picked.
        ProgrammerList->setCurrentItem(current);
    }
    if (current)
        ProgrammerList->scrollToItem(current);
}

bool ProgrammerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow and page keys move through the list while the search keeps the focus.
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The list handles the key as if it had the focus; returning true then keeps the
            // search field from acting on it as well. Other keys go on to the field as usual.
            QCoreApplication::sendEvent(ProgrammerList, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A hidden current row counts as no choice, so the id handed out is one the user can see in the
// list.
QString ProgrammerDialog::ChosenId() const
{
    const QTreeWidgetItem *current = ProgrammerList->currentItem();
    return current && !current->isHidden() ? current->text(0) : QString();
}

} // namespace Quilor
