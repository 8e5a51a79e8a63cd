/*
 * Wraps one IPv4 TCP file descriptor, made non-blocking right after it is created. Connect starts
 * a non-blocking connect, polls for writability within the time-out and then reads SO_ERROR for
 * the outcome. Send and Recv each make one attempt, retrying only after EINTR; SendAll alternates
 * Send and WaitFor against one deadline. WaitReadable uses ppoll, optionally also watching a wake
 * descriptor, which it drains when signalled.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool SetNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Waits for the given poll events; true when one came within timeoutMs.
bool WaitFor(int fd, short events, DWORD timeoutMs)
{
    // A fixed deadline keeps EINTR retries from stretching the total wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        // Once the time is used up the poll still runs once with a zero wait, as a last check.
        int rc = poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace

CTcpSocket::~CTcpSocket()
{
    Close();
}

void CTcpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int CTcpSocket::Connect(const char* dottedAddress, int port, DWORD timeoutMs)
{
    Close();
    // SOCK_CLOEXEC keeps the descriptor out of any program this process starts.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return -1;
    // The socket works non-blocking from here on, whatever the connect gives.
    if (!SetNonBlocking(m_fd))
        return -1;
    int one = 1;
    // Small messages go out at once instead of being held back; a failure here is ignored.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Checked after the socket exists, so a bad address returns -1 with the descriptor still open
    // until Close.
    if (!dottedAddress || port <= 0 || port > 65535 || inet_pton(AF_INET, dottedAddress, &address.sin_addr) != 1)
        return -1;

    int rc = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    if (rc == 0)
        return 0;
    // An interrupted connect goes on in the background, so it is waited for like one in progress.
    if (errno != EINPROGRESS && errno != EINTR)
        return -1;
    if (!WaitFor(m_fd, POLLOUT, timeoutMs))
        return -1;
    int error = 0;
    socklen_t size = sizeof(error);
    // Writability only says the connect has ended; SO_ERROR says whether it succeeded.
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return -1;
    return 0;
}

int CTcpSocket::Send(const void* data, int length)
{
    if (m_fd < 0 || length < 0)
        return -1;
    for (;;) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE.
        ssize_t sent = ::send(m_fd, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EINTR)
            continue;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

int CTcpSocket::SendAll(const void* data, int length, DWORD timeoutMs)
{
    const char* bytes = static_cast<const char*>(data);
    int done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done < length) {
        int sent = Send(bytes + done, length - done);
        // On an error the bytes already sent are returned, as the header promises.
        if (sent < 0)
            return done;
        done += sent;
        if (done == length)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // With length 1000 and a first Send of 600, the loop waits for room and sends the
        // remaining 400, returning 1000 unless the deadline passes first.
        if (left.count() <= 0 || !WaitFor(m_fd, POLLOUT, static_cast<DWORD>(left.count())))
            return done;
    }
    return done;
}

int CTcpSocket::Recv(void* data, int length)
{
    if (m_fd < 0 || length <= 0)
        return -1;
    for (;;) {
        ssize_t got = ::recv(m_fd, data, static_cast<size_t>(length), MSG_DONTWAIT);
        if (got >= 0)
            return static_cast<int>(got);
        if (errno == EINTR)
            continue;
        // EAGAIN also returns -1, so "nothing there yet" and a real error look the same to the
        // caller.
        return -1;
    }
}

int CTcpSocket::WaitReadable(long timeoutUs, int wakeFd)
{
    if (m_fd < 0)
        return -1;
    if (wakeFd < 0)
        return WaitReadable(timeoutUs);
    // The microseconds split into seconds and nanoseconds; 1500000 becomes 1 s and 500000000 ns.
    timespec wait{timeoutUs / 1000000, (timeoutUs % 1000000) * 1000};
    pollfd p[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int rc = ppoll(p, 2, &wait, nullptr);
    if (rc < 0)
        return errno == EINTR ? 0 : -1;
    if (p[1].revents & POLLIN) {
        std::uint64_t count = 0;
        // Reading the eventfd's 8-byte counter resets it, so the same wake does not end the next
        // wait.
        while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    // Any event on the socket, an error or hang-up included, counts as readable; a wake alone
    // gives 0.
    return p[0].revents != 0 ? 1 : 0;
}

int CTcpSocket::WaitReadable(long timeoutUs)
{
    if (m_fd < 0)
        return -1;
    timespec wait{timeoutUs / 1000000, (timeoutUs % 1000000) * 1000};
    pollfd p{m_fd, POLLIN, 0};
    int rc = ppoll(&p, 1, &wait, nullptr);
    if (rc < 0)
        return errno == EINTR ? 0 : -1;
    return rc > 0 ? 1 : 0;
}
