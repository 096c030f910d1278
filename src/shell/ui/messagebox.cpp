/*
 * Implements one reusable modal message box with a picture, a text, up to four buttons and an
 * optional check box. The constructor creates the controls once; for each call Prepare shows the
 * ones needed and ArrangeControls places them by hand, as there is no layout. ShowBox runs the
 * dialog and returns the code that reached done(). Which controls are hidden is the state the
 * methods share: placement, the default button and Escape all depend on it.
 */
#include "shell/ui/messagebox.h"

#include "shell/htmltext.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace Quilor {

namespace {

// These are unscaled measures; each one goes through Scaled before use.
constexpr int kTextLeft = 47;
constexpr int kTextTop = 14;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kCheckBoxLeft = 47;
constexpr int kCheckBoxHeight = 17;

// Indexed by the value of MsgKind, so the order must match the picture arrays in the constructor
// and in Prepare.
const char *const kCaptions[] = {"Warning", "Error", "Information", "Confirm"};

} // namespace

TMyMsgBox::TMyMsgBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MyMsgBox"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 223, 227));
    setPalette(pal);
    setAutoFillBackground(true);

    const int picture = Scaled(32, this);
    // Holds the addresses of the members, so the loop below can create each label and store it in
    // its own field.
    QLabel **pictures[] = {&WarningPic, &ErrorPic, &InformationPic, &ConfirmationPic};
    const char *const names[] = {"WarningPic", "ErrorPic", "InformationPic", "ConfirmationPic"};
    for (int kind = 0; kind < 4; ++kind) {
        QLabel *pic = new QLabel(this);
        pic->setObjectName(QLatin1StringView(names[kind]));
        pic->setPixmap(MessageIcon(MsgKind(kind)).pixmap(QSize(picture, picture)));
        pic->setGeometry(Scaled(8, this), Scaled(14, this), picture, picture);
        pic->hide();
        *pictures[kind] = pic;
    }

    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setTextFormat(Qt::RichText);
    Text->setWordWrap(false);
    Text->move(Scaled(kTextLeft, this), Scaled(kTextTop, this));

    auto button = [this](const char *name, const char *caption, MsgResult result) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1StringView(name));
        // A caption that needs more than the standard width, with a large font for instance,
        // widens its button.
        b->resize(std::max(Scaled(kButtonWidth, this), b->sizeHint().width()),
                  Scaled(kButtonHeight, this));
        b->hide();
        // The MsgResult value itself becomes the dialog's result code, which ShowBox casts back.
        connect(b, &QPushButton::clicked, this, [this, result] { done(int(result)); });
        return b;
    };
    YesBtn = button("YesBtn", " Yes", MsgResult::Yes);
    NoBtn = button("NoBtn", "  No", MsgResult::No);
    CancelBtn = button("CancelBtn", "Cancel", MsgResult::Cancel);
    OkBtn = button("OkBtn", "OK", MsgResult::Ok);

    DoNotAskBox = new QCheckBox(QStringLiteral("No and do not ask me again "), this);
    DoNotAskBox->setObjectName(QStringLiteral("DoNotAskBox"));
    DoNotAskBox->resize(DoNotAskBox->sizeHint().width(),
                        std::max(Scaled(kCheckBoxHeight, this), DoNotAskBox->sizeHint().height()));
    DoNotAskBox->hide();
}

void TMyMsgBox::Prepare(const QString &html, MsgKind kind, MsgButtons buttons, bool showDoNotAsk)
{
    // The window is reused, so whatever the previous call showed is hidden first.
    for (QLabel *pic : {WarningPic, ErrorPic, InformationPic, ConfirmationPic})
        pic->hide();
    for (QPushButton *b : {YesBtn, NoBtn, CancelBtn, OkBtn})
        b->hide();
    DoNotAskBox->setVisible(showDoNotAsk);

    // A kind outside 0 to 3 takes the nearest end, which keeps both array reads below in range.
    const int k = std::clamp(int(kind), 0, 3);
    QLabel *pictures[] = {WarningPic, ErrorPic, InformationPic, ConfirmationPic};
    pictures[k]->show();
    setWindowTitle(QLatin1StringView(kCaptions[k]));

    m_buttons = buttons;
    Text->setText(HtmlToRichText(html));
    ArrangeControls();
}

// Works out the window size from the text and the buttons in m_buttons, then places everything. It
// tests isHidden and not isVisible, because Prepare calls it before the window is shown, when no
// child counts as visible yet.
void TMyMsgBox::ArrangeControls()
{
    const int gap = Scaled(8, this);
    int rowWidth = 0;
    const std::pair<QPushButton *, MsgButton> order[] = {{OkBtn, MsgButton::Ok},
                                                         {YesBtn, MsgButton::Yes},
                                                         {NoBtn, MsgButton::No},
                                                         {CancelBtn, MsgButton::Cancel}};
    for (const auto &[b, bit] : order) {
        if (m_buttons.testFlag(bit)) {
            b->show();
            // Each button adds a gap, so the row's width includes one gap too many after the last
            // button.
            rowWidth += b->width() + gap;
        }
    }

    Text->adjustSize();
    const int okHeight = OkBtn->height();
    int width = std::max(rowWidth, Text->x() + Text->width() + Scaled(4, this));
    // A text lower than the picture counts as 32 high, so the buttons stay clear of the picture.
    // Unscaled, with 25-high buttons, a one-line message gives 14 + 32 + 16 + 25 + 4 = 91.
    int height = Text->height() <= Scaled(32, this)
                     ? Text->y() + Scaled(32, this) + Scaled(16, this) + okHeight + Scaled(4, this)
                     : Text->y() + Text->height() + Scaled(16, this) + okHeight + Scaled(4, this);
    const bool withBox = !DoNotAskBox->isHidden();
    if (withBox) {
        height += DoNotAskBox->height() + gap;
        // The check box's left margin is repeated on its right.
        width = std::max(width, 2 * Scaled(kCheckBoxLeft, this) + DoNotAskBox->width());
    }

    const int y = height - okHeight - Scaled(4, this);
    if (withBox)
        DoNotAskBox->move(Scaled(kCheckBoxLeft, this), y - DoNotAskBox->height() - gap);
    // Adds the surplus gap back to centre the row. Unscaled, two 75-wide buttons give a rowWidth
    // of 166; in a width of 300 the row starts at (300 - 166 + 8) / 2 = 71 and ends at 229,
    // leaving 71 on the right.
    int x = (width - rowWidth + gap) / 2;
    for (const auto &[b, bit] : order) {
        if (b->isHidden())
            continue;
        b->move(x, y);
        x += b->width() + gap;
    }

    // Enter presses the default button; Yes and OK are never shown together by the program, OK
    // wins if they are.
    QPushButton *defaultButton = !OkBtn->isHidden()    ? OkBtn
                                 : !YesBtn->isHidden() ? YesBtn
                                                       : nullptr;
    // Set on all four, so a default left from the previous call is cleared.
    for (QPushButton *b : {YesBtn, NoBtn, CancelBtn, OkBtn})
        b->setDefault(b == defaultButton);
    if (defaultButton)
        defaultButton->setFocus();
    setFixedSize(width, height);
}

MsgResult TMyMsgBox::ShowBox(const QString &html, MsgKind kind, MsgButtons buttons, int,
                             bool showDoNotAsk)
{
    Prepare(html, kind, buttons, showDoNotAsk);
    return MsgResult(exec());
}

// The check box keeps its state when the window closes, so this can be read after ShowBox returns.
bool TMyMsgBox::DoNotAskTicked() const
{
    return DoNotAskBox->isChecked();
}

// QDialog::Rejected is 0, a value no MsgResult has, so without this step the cast in ShowBox would
// give an unnamed result.
void TMyMsgBox::done(int result)
{
    // The close box and every other way of rejecting the window count as Cancel.
    QDialog::done(result == QDialog::Rejected ? int(MsgResult::Cancel) : result);
}

void TMyMsgBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window can apply a style or font that changes the text's size, so the controls
    // are measured and placed again.
    ArrangeControls();
}

void TMyMsgBox::keyPressEvent(QKeyEvent *event)
{
    // Plain Escape is kept from QDialog, which would reject the window. It presses Cancel when
    // that is shown; otherwise it does nothing, so a box with only Yes and No stays open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!CancelBtn->isHidden())
            CancelBtn->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace Quilor
