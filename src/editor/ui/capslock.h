#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace Quilor {

// The keyboard's caps-lock state as the window system reports it; none where it cannot be read
// (no X display, as on the offscreen platform).
std::optional<bool> CapsLockState();

// Keeps the status bar's caps-lock panel in step: looks again when the Caps Lock key goes down
// or up and when the program becomes active (the state may have changed in another program).
class CapsLockWatcher : public QObject
{
    Q_OBJECT

public:
    explicit CapsLockWatcher(QObject *parent = nullptr);

    // "CAP" while caps lock is on, else empty.
    QString PanelText() const { return m_text; }

signals:
    void panelTextChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QString m_text;
};

} // namespace Quilor
