#include "marketdata/QuoteConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "tests/marketdata/LoopbackPeer.h"

namespace {

class RecordingReceiver : public IPackageNotify {
public:
    void OnPackage(WQ_Pacakge* packet) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_packets.push_back(std::string(packet->Command, strnlen(packet->Command, 8)) + "/" +
                            std::string(packet->Payload ? packet->Payload : "", packet->Length));
        delete packet;
    }
    void OnBroken(const char* reason) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_broken.push_back(reason);
    }
    std::vector<std::string> Packets()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_packets;
    }
    std::vector<std::string> Broken()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_broken;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_packets;
    std::vector<std::string> m_broken;
};

class QuoteConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { m_connection.SetReceiver(&m_receiver); }
    void TearDown() override
    {
        m_connection.Close();
        ResetTickCountSource();
    }
    void ConnectToPeer()
    {
        ASSERT_EQ(m_connection.Connect("127.0.0.1", m_peer.Port()), 0);
        ASSERT_TRUE(m_peer.Accept());
    }

    LoopbackPeer m_peer;
    RecordingReceiver m_receiver;
    // A tick count a test sets; the connection's thread reads it until
    // TearDown has closed the connection, after the test's body has returned.
    std::atomic<DWORD> m_now{1000};
    CQuoteConnection m_connection;
};

TEST_F(QuoteConnectionTest, LoginIsAnsweredLocallyAndNeverReachesTheServer)
{
    ConnectToPeer();
    m_connection.Send(new WQ_Pacakge("token-1", 7, "YHDL", "TXT"));
    ASSERT_TRUE(WaitUntil([&] { return !m_receiver.Packets().empty(); }));
    EXPECT_EQ(m_receiver.Packets(), std::vector<std::string>{"YHDL/0|登录成功"});
    EXPECT_EQ(m_peer.Read(200), "");
}

TEST_F(QuoteConnectionTest, ReceivedPacketsReachTheReceiverInOrder)
{
    ConnectToPeer();
    // A short frame in front: the packets behind it come without waiting for
    // more data.
    m_peer.Write(std::string("xx\x40\x25\x26\x29") + Frame("HYLB", "TXT", "list") + Frame("HQDY", "GZIP", ""));
    ASSERT_TRUE(WaitUntil([&] { return m_receiver.Packets().size() == 2; }));
    EXPECT_EQ(m_receiver.Packets(), (std::vector<std::string>{"HYLB/list", "HQDY/"}));
}

TEST_F(QuoteConnectionTest, QueuedPacketsLeaveWhole)
{
    ConnectToPeer();
    m_connection.Send(new WQ_Pacakge("SHFE|cu|09", 10, "HQDY", "TXT"));
    m_connection.Send(new WQ_Pacakge("SHFE|cu|09\n", 11, "HQTD", "TXT"));
    std::string expected = Frame("HQDY", "TXT", "SHFE|cu|09") + Frame("HQTD", "TXT", "SHFE|cu|09\n");
    EXPECT_EQ(m_peer.Read(3000, expected.size()), expected);
}

TEST_F(QuoteConnectionTest, HeartbeatEverySixtySecondsWhateverTheTraffic)
{
    std::atomic<DWORD>& now = m_now;
    SetTickCountSource([this] { return m_now.load(); });
    ConnectToPeer();
    const std::string beat = Frame("HBET", "TXT", "");

    now = 1000 + 60000;
    EXPECT_EQ(m_peer.Read(300), "") << "exactly 60 s is not yet more than 60 s";
    now = 1000 + 60001;
    EXPECT_EQ(m_peer.Read(3000, beat.size()), beat);

    // Traffic in between does not move the next heartbeat.
    for (int i = 0; i < 3; ++i) {
        now = 61001 + 20000 * (i + 1);
        m_connection.Send(new WQ_Pacakge(nullptr, 0, "HYLB", "TXT"));
    }
    std::string traffic = m_peer.Read(1000, 3 * 16);
    EXPECT_EQ(traffic, Frame("HYLB", "TXT", "") + Frame("HYLB", "TXT", "") + Frame("HYLB", "TXT", ""));
    now = 61001 + 60001;
    EXPECT_EQ(m_peer.Read(3000, beat.size()), beat);
    EXPECT_EQ(m_peer.Read(200), "");
}

TEST_F(QuoteConnectionTest, ClosedPeerGivesExactlyOneBrokenNotice)
{
    ConnectToPeer();
    m_peer.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return !m_receiver.Broken().empty(); }));
    Sleep(300);
    EXPECT_EQ(m_receiver.Broken(), std::vector<std::string>{"服务器主动断开"});
    EXPECT_FALSE(m_connection.IsOpen());

    // The object is reused for the next connection.
    LoopbackPeer second;
    ASSERT_EQ(m_connection.Connect("127.0.0.1", second.Port()), 0);
    ASSERT_TRUE(second.Accept());
    second.Write(Frame("HYLB", "TXT", "again"));
    EXPECT_TRUE(WaitUntil([&] { return m_receiver.Packets() == std::vector<std::string>{"HYLB/again"}; }));
}

TEST_F(QuoteConnectionTest, OwnersCloseTellsNobody)
{
    ConnectToPeer();
    m_connection.Close();
    m_connection.Close();
    Sleep(200);
    EXPECT_TRUE(m_receiver.Broken().empty());
    EXPECT_FALSE(m_connection.IsOpen());
}

TEST_F(QuoteConnectionTest, OwnersCloseRacingTheCloserTearsDownOnce)
{
    for (int round = 0; round < 20; ++round) {
        LoopbackPeer peer;
        ASSERT_EQ(m_connection.Connect("127.0.0.1", peer.Port()), 0);
        ASSERT_TRUE(peer.Accept());
        peer.CloseClient();
        Sleep(round % 5);
        m_connection.Close();
    }
    Sleep(200);
    EXPECT_LE(m_receiver.Broken().size(), 20u);
    LoopbackPeer last;
    ASSERT_EQ(m_connection.Connect("127.0.0.1", last.Port()), 0);
    ASSERT_TRUE(last.Accept());
    Sleep(300);
    EXPECT_TRUE(m_connection.IsOpen()) << "no late closer of an old connection may close the new one";
}

TEST_F(QuoteConnectionTest, SendThatCannotCompleteEndsTheConnection)
{
    ConnectToPeer();
    m_peer.ShrinkReceiveBuffer();
    // The peer never reads: a packet far larger than the socket buffers can
    // only leave in part, and half a packet must not stay in the stream.
    std::string big(32 << 20, 'q');
    m_connection.Send(new WQ_Pacakge(big.data(), static_cast<int>(big.size()), "HQDY", "TXT"));
    ASSERT_TRUE(WaitUntil([&] { return !m_receiver.Broken().empty(); }, 10000));
    EXPECT_EQ(m_receiver.Broken(), std::vector<std::string>{"服务器主动断开"});
}

TEST_F(QuoteConnectionTest, EndlessBytesWithoutTerminatorEndTheConnection)
{
    m_connection.SetReceiveLimit(4096);
    ConnectToPeer();
    m_peer.Write(std::string(5000, 'z'));
    ASSERT_TRUE(WaitUntil([&] { return !m_receiver.Broken().empty(); }));
    EXPECT_TRUE(m_receiver.Packets().empty());
}

TEST_F(QuoteConnectionTest, FailedConnectStartsNothing)
{
    int port;
    {
        LoopbackPeer gone;
        port = gone.Port();
    }
    EXPECT_EQ(m_connection.Connect("127.0.0.1", port), -1);
    EXPECT_EQ(m_connection.Connect("not-an-address", 8888), -1);
    Sleep(100);
    EXPECT_TRUE(m_receiver.Broken().empty());
    m_connection.Close();
}

}  // namespace

// A server whose system completed the connection but which never took it up
// (it hangs in the server's queue of connections) answers nothing: once a
// subscription has waited long enough, the connection counts as broken, so
// that its owner reconnects instead of waiting for ever.
TEST_F(QuoteConnectionTest, ConnectionTheServerNeverTookUpIsGivenUpAfterItsFirstSubscription)
{
    std::atomic<DWORD>& now = m_now;
    SetTickCountSource([this] { return m_now.load(); });
    ASSERT_EQ(m_connection.Connect("127.0.0.1", m_peer.Port()), 0);  // never accepted
    now = 1000 + 10 * CQuoteConnection::kFirstAnswerMs;
    Sleep(300);
    EXPECT_TRUE(m_receiver.Broken().empty()) << "with nothing asked, silence is no fault";

    m_connection.Send(new WQ_Pacakge("SHFE|CU|MI", 10, "HQDY", "TXT"));
    // The clock runs on until the unanswered subscription gives the connection up.
    EXPECT_TRUE(WaitUntil([&] { return (now += 1000), !m_receiver.Broken().empty(); }, 30000));
    EXPECT_EQ(m_receiver.Broken(), std::vector<std::string>{"服务器主动断开"});
}

TEST_F(QuoteConnectionTest, AnsweredConnectionOutlivesLongSilences)
{
    std::atomic<DWORD>& now = m_now;
    SetTickCountSource([this] { return m_now.load(); });
    ConnectToPeer();
    const std::string subscribe = Frame("HQDY", "TXT", "SHFE|CU|MI");
    m_connection.Send(new WQ_Pacakge("SHFE|CU|MI", 10, "HQDY", "TXT"));
    ASSERT_EQ(m_peer.Read(3000, subscribe.size()), subscribe);
    m_peer.Write(Frame("HQDY", "TXT", "quote"));
    ASSERT_TRUE(WaitUntil([&] { return m_receiver.Packets().size() == 1; }));

    now = 1000 + 10 * CQuoteConnection::kFirstAnswerMs;
    // Two rounds of the send/receive thread after the clock moved: the second
    // one certainly looked at the moved clock before it sent.
    const std::string list = Frame("HYLB", "TXT", "");
    for (int round = 0; round < 2; ++round) {
        m_connection.Send(new WQ_Pacakge(nullptr, 0, "HYLB", "TXT"));
        std::string got;
        ASSERT_TRUE(WaitUntil([&] { return (got += m_peer.Read(50)).find(list) != std::string::npos; }));
    }
    EXPECT_TRUE(m_receiver.Broken().empty());
    EXPECT_TRUE(m_connection.IsOpen());
}

// A server that answered one connection says nothing of the next: a
// reconnection the server never takes up is given up like a first
// connection, however the last one went, so that quotes do not stop for good.
TEST_F(QuoteConnectionTest, ReconnectionTheServerNeverTookUpIsGivenUpAlsoAfterAnAnsweredConnection)
{
    std::atomic<DWORD>& now = m_now;
    SetTickCountSource([this] { return m_now.load(); });
    ConnectToPeer();
    const std::string subscribe = Frame("HQDY", "TXT", "SHFE|CU|MI");
    m_connection.Send(new WQ_Pacakge("SHFE|CU|MI", 10, "HQDY", "TXT"));
    ASSERT_EQ(m_peer.Read(3000, subscribe.size()), subscribe);
    m_peer.Write(Frame("HQDY", "TXT", "quote"));
    ASSERT_TRUE(WaitUntil([&] { return m_receiver.Packets().size() == 1; }));

    LoopbackPeer silent;  // completes the connection, never takes it up
    ASSERT_EQ(m_connection.Connect("127.0.0.1", silent.Port()), 0);
    m_connection.Send(new WQ_Pacakge("SHFE|CU|MI", 10, "HQDY", "TXT"));
    EXPECT_TRUE(WaitUntil([&] { return (now += 1000), !m_receiver.Broken().empty(); }, 30000))
        << "the new connection was never given up";
    EXPECT_EQ(m_receiver.Broken(), std::vector<std::string>{"服务器主动断开"});
}

// Contracts subscribed every 20 s on a connection the server reads but never
// answers: the wait counts from the first subscription, so the connection is
// given up once 30 s have passed since it, not kept alive by the later ones.
TEST_F(QuoteConnectionTest, LaterSubscriptionsDoNotKeepAnUnansweredConnectionAlive)
{
    std::atomic<DWORD>& now = m_now;
    SetTickCountSource([this] { return m_now.load(); });
    ConnectToPeer();
    const std::string subscribe = Frame("HQDY", "TXT", "SHFE|CU|MI");
    std::string read;
    auto subscribed = [&] { return (read += m_peer.Read(20)).find(subscribe) != std::string::npos; };
    m_connection.Send(new WQ_Pacakge("SHFE|CU|MI", 10, "HQDY", "TXT"));
    ASSERT_TRUE(WaitUntil(subscribed));
    const DWORD first = now.load();
    for (int round = 0; round < 5 && m_receiver.Broken().empty(); ++round) {
        now += 20000;
        read.clear();
        m_connection.Send(new WQ_Pacakge("SHFE|CU|MI", 10, "HQDY", "TXT"));
        // Sent, or given up before it left.
        ASSERT_TRUE(WaitUntil([&] { return subscribed() || !m_receiver.Broken().empty(); }));
    }
    EXPECT_TRUE(WaitUntil([&] { return !m_receiver.Broken().empty(); }))
        << "subscribed every 20 s, the unanswered connection lived " << (now.load() - first) / 1000 << " s";
}

namespace {

// Holds the dispatch in its first quote packet until released.
class BusyReceiver : public IPackageNotify {
public:
    void OnPackage(WQ_Pacakge* packet) override
    {
        const bool quote = packet->IsCommand("HQDY");
        delete packet;
        std::unique_lock<std::mutex> guard(m_lock);
        ++m_packets;
        m_changed.notify_all();
        if (quote)
            m_changed.wait(guard, [this] { return m_released; });
    }
    void OnBroken(const char*) override {}
    int Packets()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_packets;
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_packets = 0;
    bool m_released = false;
};

}  // namespace

// The silence of a feed is the time since a quote packet came off the
// stream: other answers do not break it, and a dispatch still busy with
// earlier packets does not make it.
TEST_F(QuoteConnectionTest, OnlyQuotePacketsEndTheFeedsSilenceAsTheyArrive)
{
    SetTickCountSource([this] { return m_now.load(); });
    BusyReceiver busy;
    m_connection.SetReceiver(&busy);
    ConnectToPeer();
    m_now = 1000 + 120000;
    m_peer.Write(Frame("HYLB", "TXT", "list"));
    ASSERT_TRUE(WaitUntil([&] { return busy.Packets() == 1; }));
    EXPECT_EQ(m_connection.QuietMs(), 120000u) << "an answer that is no quote ended the silence";

    m_peer.Write(Frame("HQDY", "GZIP", "first"));
    ASSERT_TRUE(WaitUntil([&] { return busy.Packets() == 2; }));  // the dispatch now holds it
    m_now = 1000 + 240000;
    m_peer.Write(Frame("HQDY", "GZIP", "second"));
    EXPECT_TRUE(WaitUntil([&] { return m_connection.QuietMs() == 0; }))
        << "a quote waiting for the dispatch did not end the silence";
    busy.Release();
    m_connection.Close();
}
