#pragma once

#include <QDialog>

namespace Quilor {

// "About Quilor".
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr);
};

} // namespace Quilor
