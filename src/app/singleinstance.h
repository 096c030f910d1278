#pragma once

#include "app/instancerequest.h"

#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

namespace Quilor {

// One window per user, display and settings folder: the first start listens on a local socket,
// a later one hands its request to it and ends. The socket lives in a folder only the user may
// enter, so no one else can ask the window anything. Plain Unix-domain sockets, watched by the
// event loop: the window maps no network library for them.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        HandedOff, // the running window took the request
        NoAnswer,  // a window runs but did not answer in time; it may still take the request
        Listening, // this start is the one window; requests arrive as `requested`
        Alone      // no socket could be made; this start has a window of its own
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `request` to the running window, or listens when none runs (after removing the socket
    // a killed one left). Without a request this start never hands off: it listens when no window
    // runs and is alone otherwise. Needs the GUI application, whose platform is part of the
    // display.
    Outcome Start(const std::optional<InstanceRequest> &request);

    // The socket's path for this user, display and settings folder; empty when its folder is not
    // the user's alone.
    static QString ServerPath();

signals:
    // A request taken from a later start; `projectFile` is empty when it asks only to come forward.
    // `launchToken` is the desktop's token for that start, empty for none.
    void projectRequested(const QString &projectFile, const QByteArray &launchToken);

private:
    bool listen(const QString &path);
    void acceptClients();
    void serve(int client);

    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_path; // the socket this start listens on, removed at its end
};

} // namespace Quilor
