#pragma once

#include <QAbstractButton>

namespace Quilor {

// The close button of a page tab. Its modified look (a filled red disc behind the cross) is the
// page's modified mark.
class TabCloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TabCloseButton(QWidget *parent = nullptr);

    bool modifiedLook() const { return m_modified; }
    void setModifiedLook(bool modified);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_modified = false;
    bool m_hovered = false;
};

} // namespace Quilor
