#include "app/singleinstance.h"

#include "shell/apppaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Quilor {

namespace {

constexpr int kConnectMs = 2000;
// The running window answers from its event loop, which a long parse may hold up a while.
constexpr int kAnswerMs = 10000;
// A client that connects and says nothing is dropped.
constexpr int kClientMs = 5000;
constexpr qsizetype kMaxAnswerBytes = 64;

// The folder for the socket: private to the user, or empty when it is not (made by someone else,
// a link, open to others).
QString privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder =
        !runtime.isEmpty() && QDir::isAbsolutePath(runtime)
            ? QString(runtime + QStringLiteral("/quilor"))
            : QString(QDir::tempPath() + QStringLiteral("/quilor-") + QString::number(::getuid()));
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), S_IRWXU);
    struct stat info
    {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return folder;
}

// Whether the process at the other end of the connection runs as this user. The socket's folder
// keeps other users out already; this holds should its rights ever be wider than they look.
bool isOwnUser(int client)
{
    struct ucred peer
    {};
    socklen_t size = sizeof peer;
    return ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::getuid();
}

// The socket's address; false when the path does not fit in one.
bool addressOf(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A descriptor closed when it goes out of scope.
class Socket
{
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Waits up to `ms` for `events` on `fd`.
bool waitFor(int fd, short events, int ms)
{
    pollfd ready{fd, events, 0};
    int result = 0;
    do
        result = ::poll(&ready, 1, ms);
    while (result < 0 && errno == EINTR);
    return result > 0 && (ready.revents & (events | POLLHUP | POLLERR)) != 0;
}

// Connects to the window listening at `address`; false when no one listens there.
bool connectTo(int fd, const sockaddr_un &address)
{
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return true;
    // A listener whose queue is full takes the connection once it catches up.
    if (errno != EAGAIN && errno != EINPROGRESS)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return waitFor(fd, POLLOUT, kConnectMs) &&
           ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, kConnectMs))
            continue;
        else
            return false;
    }
    return true;
}

QByteArray readAnswer(int fd)
{
    QByteArray answer;
    char buffer[kMaxAnswerBytes];
    while (!answer.endsWith('\n') && answer.size() < kMaxAnswerBytes &&
           waitFor(fd, POLLIN, kAnswerMs)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        answer.append(buffer, got);
    }
    return answer;
}

// One later start's connection: its request is read as it comes, answered, and the connection
// closed; a silent client is dropped after kClientMs. Deletes itself when done.
class Client : public QObject
{
public:
    Client(int fd, QObject *parent)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, [this] { drop(); });
        m_timeout.start(kClientMs);
    }
    ~Client() override { ::close(m_fd); }

    // Told the whole request once it has come, or what came when it grew too long.
    std::function<void(const QByteArray &received)> onReceived;

    // The answer goes out at once: a few bytes into an empty socket buffer.
    void answer(const char *text)
    {
        [[maybe_unused]] const bool sent = sendAll(m_fd, QByteArray(text));
        ::shutdown(m_fd, SHUT_RDWR);
    }

private:
    void readSome()
    {
        const qsizetype room = kMaxInstanceRequestBytes + 1 - m_received.size();
        QByteArray bytes(room, Qt::Uninitialized);
        const ssize_t got = ::read(m_fd, bytes.data(), size_t(room));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (got <= 0)
            return drop(); // gone before its request was whole
        m_received.append(bytes.constData(), got);
        if (!m_received.contains('\n') && m_received.size() <= kMaxInstanceRequestBytes)
            return;
        m_notifier.setEnabled(false);
        m_timeout.stop();
        onReceived(m_received);
        drop();
    }

    void drop()
    {
        m_notifier.setEnabled(false);
        m_timeout.stop();
        deleteLater();
    }

    const int m_fd;
    QSocketNotifier m_notifier;
    QTimer m_timeout;
    QByteArray m_received;
};

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{}

SingleInstance::~SingleInstance()
{
    if (m_listener < 0)
        return;
    delete m_notifier;
    ::close(m_listener);
    // The next start finds no socket and listens itself, without a connection attempt.
    ::unlink(m_path.constData());
}

QString SingleInstance::ServerPath()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    // The display a window shows on: the platform and the server it talks to.
    const QString key =
        QGuiApplication::platformName() + u'\n' + qEnvironmentVariable("WAYLAND_DISPLAY") + u'\n' +
        qEnvironmentVariable("DISPLAY") + u'\n' + QDir(SettingsFolder()).absolutePath();
    // A socket path is at most 107 bytes: a digest of the key, not the key.
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return folder + QStringLiteral("/window-") + QString::fromLatin1(digest);
}

SingleInstance::Outcome SingleInstance::Start(const std::optional<InstanceRequest> &request)
{
    const QString path = ServerPath();
    sockaddr_un address{};
    if (path.isEmpty() || !addressOf(QFile::encodeName(path), address))
        return Outcome::Alone;
    // Two starts at once must not both listen, or one remove the other's socket.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kAnswerMs))
        return Outcome::Alone;

    const Socket socket;
    if (socket.get() >= 0 && connectTo(socket.get(), address)) {
        if (!request)
            return Outcome::Alone;
        if (!sendAll(socket.get(), EncodeInstanceRequest(*request)))
            return Outcome::NoAnswer;
        const QByteArray answer = readAnswer(socket.get());
        if (answer == kInstanceAccepted)
            return Outcome::HandedOff;
        // Refused (the project went away meanwhile): this start shows what is wrong itself.
        return answer.isEmpty() ? Outcome::NoAnswer : Outcome::Alone;
    }
    return listen(path) ? Outcome::Listening : Outcome::Alone;
}

bool SingleInstance::listen(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    addressOf(native, address);
    Socket listener;
    // No one listens: a socket left there is a killed window's.
    ::unlink(native.constData());
    if (listener.get() < 0 ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    // The folder is the user's alone already; the socket is too.
    if (::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener.get(), 16) != 0) {
        ::unlink(native.constData());
        return false;
    }
    m_path = native;
    m_listener = listener.release();
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptClients(); });
    return true;
}

void SingleInstance::acceptClients()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0)
            serve(client);
        else if (errno != EINTR)
            return;
    }
}

void SingleInstance::serve(int client)
{
    if (!isOwnUser(client)) {
        ::close(client);
        return;
    }
    auto *connection = new Client(client, this);
    connection->onReceived = [this, connection](const QByteArray &received) {
        const std::optional<InstanceRequest> request = ParseInstanceRequest(received);
        connection->answer(request ? kInstanceAccepted : kInstanceRefused);
        if (request)
            emit projectRequested(request->projectFile, request->activationToken);
    };
}

} // namespace Quilor
