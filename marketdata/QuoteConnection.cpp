/*
 * Connect starts a send/receive thread and a dispatch thread, both tagged with the generation
 * current at the time. The send/receive thread drains the send queue onto the socket, keeps the
 * heartbeat and the first-answer timeout, and cuts what it reads into packets for the receive
 * queue. The dispatch thread swaps that queue out and hands each packet to the receiver. A failure
 * queues a KILL packet, on which the dispatch thread starts a closer thread that closes that
 * generation and reports OnBroken. Every close bumps m_generation, so threads of an older
 * generation leave at their next Current check.
 */
#include "marketdata/QuoteConnection.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/base/Clock.h"

namespace {

const char kBrokenReason[] = "服务器主动断开";
const char kLoginAnswer[] = "0|登录成功";

// Deletes only the packets from index from on, then empties the whole vector; the earlier entries
// were already handed on or deleted by the caller.
void DeleteAll(std::vector<WQ_Pacakge*>& packets, std::size_t from = 0)
{
    for (std::size_t i = from; i < packets.size(); ++i)
        delete packets[i];
    packets.clear();
}

}  // namespace

CQuoteConnection::CQuoteConnection() : m_dataEvent(FALSE, FALSE, "DataEvt"), m_breakEvent(TRUE, FALSE, "TCP_BREAK")
{
    InitializeCriticalSection(&m_sendLock);
    InitializeCriticalSection(&m_recvLock);
    // If eventfd fails, m_wakeFd stays negative and WakeIo does nothing.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CQuoteConnection::~CQuoteConnection()
{
    Close();
    // The closer thread is taken out under its lock and joined after Close, so a closer still
    // inside CloseGeneration or OnBroken ends before the locks and the eventfd are destroyed.
    std::unique_ptr<CThread> closer;
    {
        std::lock_guard<std::mutex> guard(m_closerLock);
        closer = std::move(m_closerThread);
    }
    if (closer)
        closer->Join(kCloseWaitMs);
    DeleteCriticalSection(&m_sendLock);
    DeleteCriticalSection(&m_recvLock);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void CQuoteConnection::WakeIo()
{
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    // Only EINTR is retried; a write refused on the non-blocking counter leaves it nonzero, which
    // still wakes the waiter.
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

int CQuoteConnection::Connect(const CString& address, int port)
{
    std::lock_guard<std::mutex> guard(m_closeLock);
    // The old generation is stopped before the per-connection state is reset. The generation read
    // next already includes the bump from CloseLocked, so the new threads carry the value the next
    // close will outdate.
    CloseLocked();
    m_failures = 0;
    m_heard = false;
    m_asked = false;
    m_givingUp.store(false);
    m_lastQuoteTick.store(GetTickCount());
    unsigned generation = m_generation.load();
    if (m_socket.Connect(address.GetString(), port, kConnectTimeoutMs) != 0)
        return -1;
    DWORD started = GetTickCount();
    m_ioThread = StartThread([this, generation, started] { SendReceiveLoop(generation, started); });
    m_dispatchThread = StartThread([this, generation] { DispatchLoop(generation); });
    // When either thread failed to start, CloseLocked stops the one that did start and outdates
    // its generation.
    if (!m_ioThread || !m_dispatchThread) {
        CloseLocked();
        return -1;
    }
    return 0;
}

void CQuoteConnection::Send(WQ_Pacakge* packet)
{
    if (!packet)
        return;
    {
        CScopeLock lock(m_sendLock);
        m_sendQueue.push_back(packet);
    }
    WakeIo();
}

void CQuoteConnection::Close()
{
    std::lock_guard<std::mutex> guard(m_closeLock);
    CloseLocked();
}

bool CQuoteConnection::IsOpen()
{
    std::lock_guard<std::mutex> guard(m_closeLock);
    return m_socket.IsOpen();
}

void CQuoteConnection::GiveUp()
{
    m_givingUp.store(true);
    WakeIo();
}

bool CQuoteConnection::CloseGeneration(unsigned generation)
{
    std::lock_guard<std::mutex> guard(m_closeLock);
    // False when another close or a new Connect has already moved the generation on; a late closer
    // then sends no OnBroken.
    if (m_generation.load() != generation || !m_ioThread)
        return false;
    CloseLocked();
    return true;
}

void CQuoteConnection::CloseLocked()
{
    if (m_ioThread || m_dispatchThread) {
        m_stopping.store(true);
        m_breakEvent.SetEvent();
        WakeIo();
        // Both joins share one deadline: if the I/O thread takes 2500 ms, the dispatch thread gets
        // the remaining 500 ms.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitMs);
        for (std::unique_ptr<CThread>* thread : {&m_ioThread, &m_dispatchThread}) {
            if (!*thread)
                continue;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            (*thread)->Join(left.count() > 0 ? static_cast<DWORD>(left.count()) : 0);
        }
        m_breakEvent.ResetEvent();
        // A thread that did not end in time is let go; the new generation
        // tells it to leave at its next look.
        m_ioThread.reset();
        m_dispatchThread.reset();
    }
    // Bumped even when no thread ran, so every close outdates the generation that Connect handed
    // out.
    m_generation.fetch_add(1);
    m_socket.Close();
    m_cutter.Clear();
    std::vector<WQ_Pacakge*> dropped;
    {
        CScopeLock lock(m_recvLock);
        dropped.swap(m_recvQueue);
    }
    DeleteAll(dropped);
    {
        CScopeLock lock(m_sendLock);
        dropped.swap(m_sendQueue);
    }
    DeleteAll(dropped);
    // Cleared only after the bump, so a thread that was let go still fails Current through its
    // stale generation.
    m_stopping.store(false);
}

void CQuoteConnection::SendReceiveLoop(unsigned generation, DWORD started)
{
    DWORD lastBeat = started;
    while (Current(generation)) {
        DWORD now = GetTickCount();
        // Unsigned tick differences stay right across a wrap of GetTickCount.
        if (now - lastBeat > kHeartbeatMs) {
            // The heartbeat goes straight to the socket; its failure is not
            // counted, but half a heartbeat would garble the stream.
            HeartBeatPkg beat;
            int sent = beat.Send(m_socket, kSendTimeoutMs);
            // A heartbeat that sent nothing is ignored, but a partial one garbles the stream and
            // ends it.
            if (sent > 0 && sent < static_cast<int>(beat.WireBytes().size())) {
                Fail(kBrokenReason);
                return;
            }
            lastBeat = now;
        }
        // exchange clears the flag, so one GiveUp ends one connection only.
        if (UnansweredAt(now) || m_givingUp.exchange(false)) {
            Fail(kBrokenReason);
            return;
        }
        if (!SendQueued(generation))
            return;
        // Asleep until something happens; the heartbeat's time ends the wait
        // as well (and a bounded wait covers a clock that jumps).
        const DWORD sinceBeat = GetTickCount() - lastBeat;
        // Example: 59,900 ms since the last beat gives toBeat = 101, so the wait lasts min(101,
        // 250) ms, that is 101000 µs.
        const DWORD toBeat = sinceBeat > kHeartbeatMs ? 0 : kHeartbeatMs - sinceBeat + 1;
        const long waitUs = static_cast<long>(std::min<DWORD>(toBeat, kIdleWaitMs)) * 1000;
        if (m_socket.WaitReadable(waitUs, m_wakeFd) > 0 && !ReadAvailable())
            return;
    }
}

// False when the thread must end.
bool CQuoteConnection::SendQueued(unsigned generation)
{
    std::vector<WQ_Pacakge*> queue;
    {
        CScopeLock lock(m_sendLock);
        // Swapping the queue out keeps m_sendLock free while the socket blocks, so Send never
        // waits on I/O.
        queue.swap(m_sendQueue);
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        WQ_Pacakge* packet = queue[i];
        if (!Current(generation)) {
            DeleteAll(queue, i);
            return false;
        }
        // The login command is answered locally and never reaches the socket.
        if (packet->IsCommand("YHDL")) {
            // The server has no login of its own: the connection answers it.
            std::vector<WQ_Pacakge*> answer{new WQ_Pacakge(kLoginAnswer, sizeof(kLoginAnswer) - 1, "YHDL", "TXT")};
            PushReceived(answer);
            delete packet;
            continue;
        }
        // Only a send of the whole wire size counts: header, payload (a negative Length counts as
        // 0) and terminator.
        int wire = kPackageHeaderSize + (packet->Length > 0 ? packet->Length : 0) + kPackageTerminatorSize;
        const bool subscription = packet->IsCommand("HQDY");
        int sent = packet->Send(m_socket, kSendTimeoutMs);
        delete packet;
        if (sent == wire) {
            m_failures = 0;
            // Only the first subscription after a connect starts the kFirstAnswerMs clock.
            if (subscription && !m_asked) {
                m_asked = true;
                m_askedAt = GetTickCount();
            }
            continue;
        }
        // Half a packet in the stream would make every later packet unreadable
        // for the server: such a stream is given up at once.
        if (sent > 0 || ++m_failures > kMaxFailures) {
            DeleteAll(queue, i + 1);
            Fail(kBrokenReason);
            return false;
        }
    }
    return true;
}

// Reads what is waiting and cuts it into packets; false when the thread must end.
bool CQuoteConnection::ReadAvailable()
{
    char chunk[kRecvChunk];
    bool got = false;
    std::vector<WQ_Pacakge*> packets;
    for (;;) {
        // Reads chunk by chunk until Recv returns nothing more, checking for a close before each
        // chunk.
        if (m_stopping.load())
            return false;
        int n = m_socket.Recv(chunk, kRecvChunk);
        if (n <= 0)
            break;
        got = true;
        m_cutter.Append(chunk, static_cast<std::size_t>(n));
        if (m_cutter.OverLimit()) {
            // Complete packets may fill the buffer; only bytes still pending after a cut count
            // against the limit.
            CutAndPush(packets);
            if (m_cutter.OverLimit()) {
                Fail(kBrokenReason);
                return false;
            }
        }
    }
    if (got) {
        m_failures = 0;
        m_heard = true;
    } else if (++m_failures > kMaxFailures) {
        Fail(kBrokenReason);
        return false;
    }
    CutAndPush(packets);
    return true;
}

void CQuoteConnection::CutAndPush(std::vector<WQ_Pacakge*>& packets)
{
    m_cutter.Cut(packets);
    for (const WQ_Pacakge* packet : packets) {
        // One quote packet in the batch refreshes the tick, taken when the stream is cut, not when
        // dispatched.
        if (packet->IsCommand("HQDY")) {
            m_lastQuoteTick.store(GetTickCount());
            break;
        }
    }
    PushReceived(packets);
}

bool CQuoteConnection::UnansweredAt(DWORD now) const
{
    return m_asked && !m_heard && now - m_askedAt > kFirstAnswerMs;
}

void CQuoteConnection::Fail(const char* reason)
{
    m_reason = reason;
    // The KILL packet queues behind the packets already received, so those are dispatched first.
    std::vector<WQ_Pacakge*> kill{new WQ_Pacakge(nullptr, 0, "KILL", nullptr)};
    PushReceived(kill);
}

void CQuoteConnection::PushReceived(std::vector<WQ_Pacakge*>& packets)
{
    if (packets.empty())
        return;
    {
        CScopeLock lock(m_recvLock);
        m_recvQueue.insert(m_recvQueue.end(), packets.begin(), packets.end());
    }
    // The queue now owns the packets; emptying the vector keeps the caller from deleting them.
    packets.clear();
    m_dataEvent.SetEvent();
}

void CQuoteConnection::DispatchLoop(unsigned generation)
{
    std::vector<WQ_Pacakge*> batch;
    for (;;) {
        // The timeout lets a thread of an outdated generation leave even when no event comes.
        WaitForMultiple({&m_dataEvent, &m_breakEvent}, false, kDispatchWaitMs);
        if (!Current(generation))
            return;
        {
            CScopeLock lock(m_recvLock);
            batch.swap(m_recvQueue);
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            WQ_Pacakge* packet = batch[i];
            // At a KILL or a stale generation this packet and all after it are deleted.
            if (packet->IsCommand("KILL") || !Current(generation)) {
                bool kill = packet->IsCommand("KILL");
                DeleteAll(batch, i);
                if (kill)
                    StartCloser(generation);
                return;
            }
            // The receiver is read for each packet; without one the packet is deleted.
            IPackageNotify* receiver = m_receiver.load();
            if (receiver)
                receiver->OnPackage(packet);
            else
                delete packet;
        }
        batch.clear();
    }
}

void CQuoteConnection::StartCloser(unsigned generation)
{
    // The reason is copied when the closer starts, so the thread reports the reason of this
    // failure.
    CString reason = m_reason;
    std::lock_guard<std::mutex> guard(m_closerLock);
    m_closerThread = StartThread([this, generation, reason] {
        if (!CloseGeneration(generation))
            return;
        IPackageNotify* receiver = m_receiver.load();
        if (receiver)
            receiver->OnBroken(reason.GetString());
    });
}
