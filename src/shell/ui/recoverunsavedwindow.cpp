/*
 * Shows the texts left unsaved by an earlier run in a modal list and returns one choice that
 * covers them all. Execute fills the list, then runs the dialog; each button ends it through done
 * with its own RecoveryChoice as the result. Escape and the close box reach the same done as a
 * rejection and are turned into Later, so leaving without pressing a button gives Later rather
 * than Discard.
 */
#include "shell/ui/recoverunsavedwindow.h"

#include "shell/ui/scaling.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quilor {

RecoverUnsavedWindow::RecoverUnsavedWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecoverUnsavedWindow"));
    setWindowTitle(QStringLiteral("Recover Unsaved Changes"));
    setModal(true);

    // Plain text throughout: the names come from the journal, outside input.
    auto *heading = new QLabel(
        QStringLiteral("Quilor ended before these changes were saved. Recover opens each file "
                       "with its changes, Discard throws them away, Later keeps them for the "
                       "next start."),
        this);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);

    TextList = new QTreeWidget(this);
    TextList->setObjectName(QStringLiteral("TextList"));
    TextList->setAccessibleName(QStringLiteral("Unsaved changes"));
    TextList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Last change")});
    TextList->setRootIsDecorated(false);
    // Rows can't be picked, since the choice applies to the whole list.
    TextList->setSelectionMode(QAbstractItemView::NoSelection);
    TextList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TextList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The header would otherwise stretch its last section in spite of ResizeToContents, leaving
    // the time column wider than its text.
    TextList->header()->setStretchLastSection(false);
    TextList->setMinimumSize(Scaled(520), Scaled(160));

    RecoverBtn = new QPushButton(QStringLiteral("Recover"), this);
    DiscardBtn = new QPushButton(QStringLiteral("Discard"), this);
    LaterBtn = new QPushButton(QStringLiteral("Later"), this);
    RecoverBtn->setObjectName(QStringLiteral("RecoverBtn"));
    DiscardBtn->setObjectName(QStringLiteral("DiscardBtn"));
    LaterBtn->setObjectName(QStringLiteral("LaterBtn"));
    RecoverBtn->setDefault(true);
    connect(RecoverBtn, &QPushButton::clicked, this,
            [this] { done(int(RecoveryChoice::Recover)); });
    connect(DiscardBtn, &QPushButton::clicked, this,
            [this] { done(int(RecoveryChoice::Discard)); });
    connect(LaterBtn, &QPushButton::clicked, this, [this] { done(int(RecoveryChoice::Later)); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RecoverBtn);
    buttons->addWidget(DiscardBtn);
    buttons->addWidget(LaterBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(TextList, 1);
    layout->addLayout(buttons);
}

void RecoverUnsavedWindow::Fill(const QList<RecoverableText> &texts)
{
    // clear deletes the old items, so a second Fill replaces the rows instead of adding to them.
    TextList->clear();
    for (const RecoverableText &text : texts) {
        auto *item = new QTreeWidgetItem(TextList);
        item->setText(0, text.name);
        item->setToolTip(0, text.name);
        item->setText(1, QLocale().toString(text.changed.toLocalTime(), QLocale::ShortFormat));
    }
}

RecoveryChoice RecoverUnsavedWindow::Execute(const QList<RecoverableText> &texts)
{
    Fill(texts);
    RecoverBtn->setFocus();
    // exec returns the number given to done, so the cast back holds only while done lets through
    // nothing but RecoveryChoice values.
    return RecoveryChoice(exec());
}

void RecoverUnsavedWindow::done(int result)
{
    // Rejected is 0, so a choice other than Later must not have the value 0: its button would come
    // out as Later.
    QDialog::done(result == QDialog::Rejected ? int(RecoveryChoice::Later) : result);
}

} // namespace Quilor
