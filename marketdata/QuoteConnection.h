// The one TCP connection to the quote server: a send queue and a receive
// queue, a send/receive thread that sends queued packets, keeps the heartbeat,
// reads and cuts the stream, a dispatch thread that hands received packets to
// the receiver, and a closer thread that reports a broken connection. The
// object is reused for every reconnection.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "marketdata/PacketCutter.h"
#include "marketdata/QuotePackage.h"
#include "platform/base/CString.h"
#include "platform/base/Clock.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/net/TcpSocket.h"

// The receiver of a connection's packets.
class IPackageNotify {
public:
    // On the dispatch thread; the receiver owns the packet and deletes it.
    virtual void OnPackage(WQ_Pacakge* packet) = 0;
    // On the closer thread, after the connection was torn down.
    virtual void OnBroken(const char* reason) = 0;

protected:
    ~IPackageNotify() = default;
};

class CQuoteConnection {
public:
    static constexpr int kRecvChunk = 1023;
    // The send/receive thread sleeps until data arrives, a packet is queued,
    // a close asks it to leave or the heartbeat is due; at the longest this.
    static constexpr unsigned kIdleWaitMs = 250;
    static constexpr unsigned kHeartbeatMs = 60000;
    static constexpr int kMaxFailures = 10;
    static constexpr unsigned kDispatchWaitMs = 100;
    static constexpr unsigned kCloseWaitMs = 3000;
    // A dead or silent server must not hold the caller for minutes.
    static constexpr unsigned kConnectTimeoutMs = 3000;
    // How long one packet may wait for room in the socket before the stream
    // is given up.
    static constexpr unsigned kSendTimeoutMs = 1000;
    // The server answers every subscription with the contract's last quote.
    // A connection that has brought nothing back this long after its first
    // subscription left was completed by the server's system but never taken
    // up by the server (it hangs in its queue of connections): it is given up
    // as broken, so that the owner reconnects.
    static constexpr unsigned kFirstAnswerMs = 30000;

    CQuoteConnection();
    CQuoteConnection(const CQuoteConnection&) = delete;
    CQuoteConnection& operator=(const CQuoteConnection&) = delete;
    ~CQuoteConnection();

    // Set by the owner before Connect; not owned.
    void SetReceiver(IPackageNotify* receiver) { m_receiver.store(receiver); }
    // Closes whatever was open, then connects and starts both threads.
    // 0 on success, -1 when the connect failed (no thread, no notice).
    int Connect(const CString& address, int port);
    // The queue owns the packet from here on; the send/receive thread sends
    // it on its next pass.
    void Send(WQ_Pacakge* packet);
    // Stops the threads, closes the socket and empties the queues; no notice.
    // Safe on an idle connection and from any thread.
    void Close();
    // Whether a socket is open (waits for a connect or close in progress).
    bool IsOpen();
    // How long the current connection has received no quote packet ("HQDY"),
    // counted from its connect: read off the stream as it arrives, however
    // far behind the dispatch of packets runs. A server's heartbeat or any
    // other answer does not count.
    DWORD QuietMs() const { return GetTickCount() - m_lastQuoteTick.load(); }
    // Ends the current connection as broken, as too many failures would: the
    // receiver hears OnBroken and its owner reconnects. For a link that
    // stays open while the server has stopped sending.
    void GiveUp();

    // For tests: the most bytes that may wait for their terminator.
    void SetReceiveLimit(std::size_t limit) { m_cutter.SetLimit(limit); }

private:
    // started: the tick count of the connect, from which the first heartbeat counts.
    void SendReceiveLoop(unsigned generation, DWORD started);
    bool SendQueued(unsigned generation);
    bool ReadAvailable();
    // Whether the server left the connection's first subscription unanswered too long.
    bool UnansweredAt(DWORD now) const;
    void DispatchLoop(unsigned generation);
    void Fail(const char* reason);
    void PushReceived(std::vector<WQ_Pacakge*>& packets);
    // Cuts what was received into packets and queues them for the dispatch.
    void CutAndPush(std::vector<WQ_Pacakge*>& packets);
    void StartCloser(unsigned generation);
    bool CloseGeneration(unsigned generation);
    void CloseLocked();
    bool Current(unsigned generation) const { return m_generation.load() == generation && !m_stopping.load(); }
    // Wakes the send/receive thread from its wait.
    void WakeIo();

    std::atomic<bool> m_stopping{false};
    CTcpSocket m_socket;
    int m_wakeFd = -1;  // an eventfd the send/receive thread also waits on
    CPacketCutter m_cutter;
    int m_failures = 0;
    // Of the current connection, on the send/receive thread: whether the
    // server sent anything yet, and when the first subscription left.
    bool m_heard = false;
    bool m_asked = false;
    // Set by GiveUp for the send/receive thread; cleared by every connect.
    std::atomic<bool> m_givingUp{false};
    std::atomic<DWORD> m_lastQuoteTick{0};
    DWORD m_askedAt = 0;
    CString m_reason;
    CEvent m_dataEvent;
    CEvent m_breakEvent;
    std::vector<WQ_Pacakge*> m_sendQueue;
    std::vector<WQ_Pacakge*> m_recvQueue;
    CRITICAL_SECTION m_sendLock;
    CRITICAL_SECTION m_recvLock;
    std::atomic<IPackageNotify*> m_receiver{nullptr};
    std::unique_ptr<CThread> m_ioThread;
    std::unique_ptr<CThread> m_dispatchThread;

    // Serialises Connect and every close, so that the owner's close and the
    // closer thread's close never tear one connection down twice. Each
    // connection is a generation; a close ends it, and a late closer of an
    // old generation finds nothing to do.
    std::mutex m_closeLock;
    std::atomic<unsigned> m_generation{0};
    std::mutex m_closerLock;
    std::unique_ptr<CThread> m_closerThread;
};
