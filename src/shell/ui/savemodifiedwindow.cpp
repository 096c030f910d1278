/*
 * Asks which modified items to save: a modal list with a header line and one check box line per
 * item, closed by Yes, No or Cancel. Execute calls Fill, runs the dialog and, on Yes alone, copies
 * Ticks back into the caller's items by position. The check boxes in the row widgets hold the
 * ticks while the window is open, and Fill and Ticks must agree that row 0 is the header.
 */
#include "shell/ui/savemodifiedwindow.h"

#include "shell/htmltext.h"
#include "shell/ui/scaling.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quilor {

namespace {

const char kHeader[] =
    "<font color=\"clnavy\"><b>Do you want to save these modified items?</b></font>";

// Builds one row without a parent; the caller must hand it to something that owns it, here the
// list through setItemWidget. Without `checkable` there is no QCheckBox, which is how the header
// line differs.
QWidget *lineWidget(const QString &html, bool checkable, bool checked)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Scaled(4), 0, Scaled(4), 0);
    if (checkable) {
        auto *box = new QCheckBox(row);
        box->setChecked(checked);
        layout->addWidget(box);
    }
    auto *label = new QLabel(HtmlToRichText(html), row);
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

TSaveOnCloseForm::TSaveOnCloseForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveOnCloseForm"));
    setWindowTitle(QStringLiteral("Save Modified Items"));
    setModal(true);

    CheckList = new QListWidget(this);
    CheckList->setObjectName(QStringLiteral("CheckList"));
    CheckList->setAccessibleName(QStringLiteral("Modified items"));
    CheckList->setSelectionMode(QAbstractItemView::NoSelection);
    CheckList->setMinimumSize(Scaled(420), Scaled(160));

    YesBtn = new QPushButton(QStringLiteral(" Yes"), this);
    NoBtn = new QPushButton(QStringLiteral("  No"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    YesBtn->setDefault(true);
    connect(YesBtn, &QPushButton::clicked, this, [this] { done(int(MsgResult::Yes)); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { done(int(MsgResult::No)); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(int(MsgResult::Cancel)); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(YesBtn);
    buttons->addWidget(NoBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CheckList, 1);
    layout->addLayout(buttons);
}

void TSaveOnCloseForm::Fill(const QList<SaveModifiedItem> &items)
{
    CheckList->clear();
    const int height = Scaled(20, this);
    auto add = [&](const QString &html, bool checkable, bool checked) {
        auto *item = new QListWidgetItem(CheckList);
        // An item does not take its height from the widget set on it, so it is given here.
        item->setSizeHint(QSize(0, height));
        CheckList->setItemWidget(item, lineWidget(html, checkable, checked));
    };
    add(QString::fromLatin1(kHeader), false, false);
    for (const SaveModifiedItem &item : items)
        add(item.html, true, item.checked);
}

QList<bool> TSaveOnCloseForm::Ticks() const
{
    QList<bool> ticks;
    // Starts below the header, so item i is read from row i + 1: with two items, rows 1 and 2 give
    // ticks 0 and 1.
    for (int row = 1; row < CheckList->count(); ++row) {
        const QCheckBox *box =
            CheckList->itemWidget(CheckList->item(row))->findChild<QCheckBox *>();
        ticks << (box && box->isChecked());
    }
    return ticks;
}

MsgResult TSaveOnCloseForm::Execute(QList<SaveModifiedItem> &items)
{
    Fill(items);
    YesBtn->setFocus();
    const auto result = MsgResult(exec());
    // After No or Cancel the caller's ticks stay as they were.
    if (result == MsgResult::Yes) {
        const QList<bool> ticks = Ticks();
        for (qsizetype i = 0; i < items.size() && i < ticks.size(); ++i)
            items[i].checked = ticks[i];
    }
    return result;
}

void TSaveOnCloseForm::done(int result)
{
    // Escape and the close box reject the dialog; without this Execute would return MsgResult(0)
    // for them.
    QDialog::done(result == QDialog::Rejected ? int(MsgResult::Cancel) : result);
}

} // namespace Quilor
