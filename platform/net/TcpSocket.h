// A TCP client socket in place of the system's socket layer: connect to a
// dotted IPv4 address with a bounded wait, then non-blocking sends and
// receives and a bounded wait for readability. Every wait has a bound so that
// a dead peer never freezes a caller.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

class WQBASE_API CTcpSocket {
public:
    CTcpSocket() = default;
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;
    ~CTcpSocket();

    // Connects to a dotted IPv4 address (no name lookup), giving up after
    // timeoutMs. 0 on success, -1 on failure (bad address, refused, timed out).
    // The socket is non-blocking afterwards; a failed socket stays open until
    // Close, as the caller may still close it.
    int Connect(const char* dottedAddress, int port, DWORD timeoutMs);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // One non-blocking send: bytes sent (possibly fewer than length), 0 when
    // the socket cannot take data now, -1 on an error.
    int Send(const void* data, int length);
    // Sends all length bytes, waiting for room at most timeoutMs in total.
    // Returns length, or the number of bytes that did leave (0 .. length-1)
    // when the time ran out or an error happened; callers treat a short count
    // as a stream that can no longer be used.
    int SendAll(const void* data, int length, DWORD timeoutMs);
    // One non-blocking receive of at most length bytes: bytes received, 0 when
    // the peer closed the stream, -1 when nothing is there or on an error.
    int Recv(void* data, int length);
    // 1 when data (or the peer's close) is waiting, 0 after timeoutUs
    // microseconds without, -1 on an error or a closed socket.
    int WaitReadable(long timeoutUs);
    // The same wait, which also ends early when the file descriptor wakeFd
    // (an eventfd) is signalled: 1 only when the socket itself is readable,
    // 0 when the time ran out or the wake came (the wake is then consumed).
    int WaitReadable(long timeoutUs, int wakeFd);

private:
    int m_fd = -1;
};
