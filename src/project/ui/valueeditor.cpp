/*
 * Edits one value in a small modal popup placed where the caller asks, and can be used again for
 * the next value. Execute() loads the rule, text and known values and blocks until the dialog
 * closes; text() then gives the result. On each change of the text showWhetherKnown() sets its
 * colour and the hint. OK, Cancel and Return in the completion list all pass through finish(),
 * which hands the starting and the final text to FinishValueEdit() before the dialog closes.
 */
#include "project/ui/valueeditor.h"

#include "project/captions.h"
#include "project/ui/inputrulevalidator.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quilor {

ValueEditor::ValueEditor(TProject &project, QWidget *parent)
    : ShapedDialog(QPalette::ToolTipBase, parent), m_project(project)
{
    setObjectName(QStringLiteral("Form1"));
    m_validator = new InputRuleValidator(InputRule::AnyText, this);

    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName(QStringLiteral("Edit1"));
    ValueEdit->setAccessibleName(QStringLiteral("Value"));
    ValueEdit->setValidator(m_validator);
    ValueEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    // Kept because showWhetherKnown() overwrites the colour and has to restore it.
    m_normalText = ValueEdit->palette().color(QPalette::Text);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OKButton1"));
    OkButton->setDefault(true);
    OkButton->setAutoDefault(true);
    OkButton->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("OK")) + 20);
    connect(OkButton, &QPushButton::clicked, this, &ValueEditor::accept);

    CornerCancelButton = addCornerCancelButton(QStringLiteral("CancelButton"));

    m_knownValues = new QStringListModel(this);
    m_completer = new QCompleter(m_knownValues, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // Installed after the completer's own filter, so it sees the list's keys first.
    m_completer->popup()->installEventFilter(this);

    HintLabel = new QLabel(this);
    HintLabel->setObjectName(QStringLiteral("HintLabel"));
    HintLabel->setTextFormat(Qt::PlainText);
    QPalette red = HintLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    HintLabel->setPalette(red);
    HintLabel->hide();
    connect(ValueEdit, &QLineEdit::textChanged, this, &ValueEditor::showWhetherKnown);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(ValueEdit);
    row->addWidget(OkButton);
    row->addWidget(CornerCancelButton, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 6, 6);
    layout->setSpacing(2);
    layout->addLayout(row);
    layout->addWidget(HintLabel);
    // The dialog is held at its layout's size, so it grows when HintLabel appears, and the resize
    // cuts a new outline.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

bool ValueEditor::Execute(InputRule rule, const QString &text, const QPoint &topLeft,
                          const QStringList &known, const QString &unknownHint)
{
    m_validator->setRule(rule);
    m_shownText = TrimmedText(text);
    m_knownValues->setStringList(known);
    // With no known values completion is switched off. The dialog is the completer's parent, so
    // the line edit does not delete it when it is taken away.
    ValueEdit->setCompleter(known.isEmpty() ? nullptr : m_completer);
    HintLabel->setText(unknownHint);
    ValueEdit->setText(text);
    // setText() sends no textChanged when the text is the same as last time, yet the known values
    // may differ, so the check is run by hand.
    showWhetherKnown();
    ValueEdit->selectAll();
    ValueEdit->setFocus();
    move(topLeft);
    return exec() == QDialog::Accepted;
}

void ValueEditor::showWhetherKnown()
{
    const QStringList &known = m_knownValues->stringList();
    const QString value = TrimmedText(ValueEdit->text());
    // The match is exact although completion ignores case: with "Main" known, typing "main" offers
    // it but stays red. An empty value or an empty list is not marked as unknown.
    const bool unknown = !known.isEmpty() && !value.isEmpty() && !known.contains(value);
    QPalette colours = ValueEdit->palette();
    colours.setColor(QPalette::Text, unknown ? QColor(Qt::red) : m_normalText);
    ValueEdit->setPalette(colours);
    HintLabel->setVisible(unknown && !HintLabel->text().isEmpty());
}

bool ValueEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the open list takes the highlighted completion and the value at once; left to
    // the list it would only close it, and what is typed next would go on into this editor.
    QAbstractItemView *list = m_completer->popup();
    if (watched == list && event->type() == QEvent::KeyPress && list->isVisible()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex highlighted = list->currentIndex();
            // Without a highlighted row the typed text is taken as it stands.
            if (highlighted.isValid())
                ValueEdit->setText(highlighted.data(m_completer->completionRole()).toString());
            list->hide();
            accept();
            return true;
        }
    }
    return ShapedDialog::eventFilter(watched, event);
}

QString ValueEditor::text() const
{
    return ValueEdit->text();
}

// The text goes through a local and is written back, so text() returns it with any change
// FinishValueEdit() made.
void ValueEditor::finish()
{
    QString text = ValueEdit->text();
    FinishValueEdit(m_project, m_shownText, text);
    ValueEdit->setText(text);
}

void ValueEditor::accept()
{
    finish();
    QDialog::accept();
}

// Cancelling also finishes the value; only the result of exec() tells the two ways out apart.
void ValueEditor::reject()
{
    finish();
    QDialog::reject();
}

QPainterPath ValueEditor::outline(const QRectF &rect) const
{
    constexpr qreal radius = 9;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace Quilor
