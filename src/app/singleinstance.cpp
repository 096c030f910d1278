#include "app/singleinstance.h"

#include "shell/apppaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quilor {

namespace {

constexpr int kConnectMs = 2000;
// The running window answers from its event loop, which a long parse may hold up a while.
constexpr int kAnswerMs = 10000;
// A client that connects and says nothing is dropped.
constexpr int kClientMs = 5000;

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
bool isOwnUser(const QLocalSocket &client)
{
    struct ucred peer
    {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(client.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           size == sizeof peer && peer.uid == ::getuid();
}

QByteArray readAnswer(QLocalSocket &socket)
{
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < 64 && socket.waitForReadyRead(kAnswerMs))
        answer += socket.readAll();
    return answer;
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{}

SingleInstance::~SingleInstance() = default;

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
    if (path.isEmpty())
        return Outcome::Alone;
    // Two starts at once must not both listen, or one remove the other's socket.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kAnswerMs))
        return Outcome::Alone;

    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(kConnectMs)) {
        if (!request)
            return Outcome::Alone;
        socket.write(EncodeInstanceRequest(*request));
        if (!socket.waitForBytesWritten(kConnectMs))
            return Outcome::NoAnswer;
        const QByteArray answer = readAnswer(socket);
        if (answer == kInstanceAccepted)
            return Outcome::HandedOff;
        // Refused (the project went away meanwhile): this start shows what is wrong itself.
        return answer.isEmpty() ? Outcome::NoAnswer : Outcome::Alone;
    }

    // No one listens: a socket left there is a killed window's.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return Outcome::Alone;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection())
            serve(client);
    });
    return Outcome::Listening;
}

void SingleInstance::serve(QLocalSocket *client)
{
    if (!isOwnUser(*client)) {
        client->abort();
        client->deleteLater();
        return;
    }
    client->setReadBufferSize(kMaxInstanceRequestBytes + 1);
    auto *timeout = new QTimer(client);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, client, &QLocalSocket::abort);
    timeout->start(kClientMs);
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::errorOccurred, client, &QObject::deleteLater);
    auto received = std::make_shared<QByteArray>();
    connect(client, &QLocalSocket::readyRead, this, [this, client, received] {
        *received += client->read(kMaxInstanceRequestBytes + 1 - received->size());
        const bool complete = received->contains('\n');
        if (!complete && received->size() <= kMaxInstanceRequestBytes)
            return;
        client->disconnect(this);
        const std::optional<InstanceRequest> request = ParseInstanceRequest(*received);
        client->write(request ? kInstanceAccepted : kInstanceRefused);
        client->disconnectFromServer();
        if (request)
            emit projectRequested(request->projectFile, request->activationToken);
    });
}

} // namespace Quilor
