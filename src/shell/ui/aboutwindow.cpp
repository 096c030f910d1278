/*
 * Builds the modal box that shows the program's picture, name, version and purpose; everything is
 * laid out once in the constructor, and the OK button closes it.
 */
#include "shell/ui/aboutwindow.h"

#include "shell/pictures.h"
#include "shell/ui/pictureicons.h"
#include "shell/ui/scaling.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Quilor {

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Quilor"));
    setModal(true);

    auto *picture = new QLabel(this);
    const int size = Scaled(48, this);
    picture->setPixmap(PictureIcon(Picture::About).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);

    // The version set on the application wins; the literal stands in only when that is empty, so
    // the text always has a number after the name.
    const QString version = QCoreApplication::applicationVersion().isEmpty()
                                ? QStringLiteral("0.1.0")
                                : QCoreApplication::applicationVersion();
    // arg() puts the version in place of %1, so any other percent sign followed by a digit in this
    // text would be taken as a place marker too.
    auto *text = new QLabel(
        QStringLiteral("<p><b><font size=\"+2\">Quilor</font></b> %1</p>"
                       "<p>An integrated development environment for 8-bit AVR "
                       "micro-controllers.</p>"
                       "<p>Quilor writes a GNU makefile from your project and drives the avr-gcc "
                       "tool chain:<br>make, avr-gcc, avr-objcopy, avr-objdump and the avr-libc "
                       "headers.</p>")
            .arg(version),
        this);
    text->setTextFormat(Qt::RichText);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The Ok button has the accept role, so pressing it makes the button box emit accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    // The stretch of 1 gives spare width to the text, and the picture keeps its own.
    top->addWidget(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

} // namespace Quilor
