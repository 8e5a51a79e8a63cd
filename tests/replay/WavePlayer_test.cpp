// The voice player's queue against a scripted sound output and a scripted
// cloud download: order, failures, replacing and shutting down.
#include "replay/WavePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/media/WavePlayback.h"
#include "replay/VoiceQueue.h"
#include "tests/common/StubTickvault.h"
#include "tests/common/TestProgramDir.h"

namespace {

// Polls the condition every 5 ms until it holds or timeoutMs has passed, and returns whether it
// held. A test can then assert on work the player finishes in its own time instead of sleeping a
// fixed while.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Plays each file for playMs; remembers what was opened and closed.
struct ScriptedOutput : IVoiceOutput {
    // Shared by the test and the output through a shared_ptr, so it is still there after the
    // player, which owns the output, is gone. lock guards opened and closes; playing is atomic
    // because the test reads it directly.
    struct Log {
        std::mutex lock;
        std::vector<std::string> opened;
        int closes = 0;
        std::atomic<bool> playing{false};
        std::chrono::steady_clock::time_point started;
        int playMs = 100;
        // Returns a copy taken under the lock, so callers compare a list that no longer changes.
        std::vector<std::string> Opened()
        {
            std::lock_guard<std::mutex> g(lock);
            return opened;
        }
    };
    explicit ScriptedOutput(std::shared_ptr<Log> log) : log(std::move(log)) {}
    bool Open(const char* path) override
    {
        std::lock_guard<std::mutex> g(log->lock);
        log->opened.push_back(path);
        // Any path containing "broken" fails to open, which is how a test makes a file on disk
        // unplayable.
        return std::string(path).find("broken") == std::string::npos;
    }
    bool Play() override
    {
        log->started = std::chrono::steady_clock::now();
        log->playing = true;
        return true;
    }
    DWORD GetMode() override
    {
        // Play ends lazily: the first poll more than playMs after Play turns playing off and
        // reports stop. With the default 100 ms a file is done on the first poll after a tenth of
        // a second; with 60000 it plays for the whole test.
        if (log->playing && std::chrono::steady_clock::now() - log->started > std::chrono::milliseconds(log->playMs))
            log->playing = false;
        return log->playing ? MCI_MODE_PLAY : MCI_MODE_STOP;
    }
    void Stop() override { log->playing = false; }
    void Close() override
    {
        std::lock_guard<std::mutex> g(log->lock);
        log->playing = false;
        ++log->closes;
    }
    std::shared_ptr<Log> log;
};

// An empty name is taken as a withdrawal and records the notify object. Any other name is logged,
// gets "/oss/" plus the name as its local path, and is accepted only while ready is true.
struct DownloadCentre : StubTickvault {
    bool DownloadUserFile(std::string name, IFileDownloadNotify* notify, std::string* local) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (name.empty()) {
            withdrawn.push_back(notify);
            return false;
        }
        requested.push_back(name);
        if (local)
            *local = "/oss/" + name;
        return ready;
    }
    std::mutex lock;
    bool ready = true;
    std::vector<std::string> requested;
    std::vector<IFileDownloadNotify*> withdrawn;
};

class WavePlayerTest : public ::testing::Test {
protected:
    WavePlayerTest() { CurrentTestCentre() = &centre; }
    // The player goes before the centre is unregistered, so what it does with the centre while it
    // ends, such as withdrawing from downloads, still reaches this one.
    ~WavePlayerTest() override
    {
        player.reset();
        CurrentTestCentre() = nullptr;
    }
    std::string LocalFile(const std::string& name)
    {
        // Writes a one-byte file so the path exists on disk when the player looks for it.
        const std::string path = dir.path() + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }

    TestProgramDir dir;
    DownloadCentre centre;
    std::shared_ptr<ScriptedOutput::Log> log = std::make_shared<ScriptedOutput::Log>();
    std::unique_ptr<CWavePlayer> player = std::make_unique<CWavePlayer>(std::make_unique<ScriptedOutput>(log));
};

// Answers only for trade 7; any other id gets no notes and a count of zero.
struct FixedNotes : IPiZhuMgr {
    void GetNote(std::int64_t id, std::vector<TradeNote>& out) override
    {
        out.clear();
        if (id == 7)
            out = notes;
    }
    int GetNoteCount(std::int64_t id) override { return id == 7 ? static_cast<int>(notes.size()) : 0; }
    std::vector<TradeNote> notes;
};

} // namespace

TEST_F(WavePlayerTest, PlaysRemoteNotesInOrderAndSkipsAFailedDownload)
{
    // All three are remote, so each asks the centre for its file at once, in call order.
    player->Play("a/1.wav", true, false);
    player->Play("a/2.wav", true, false);
    player->Play("a/3.wav", true, false);
    EXPECT_EQ(centre.requested, (std::vector<std::string>{"a/1.wav", "a/2.wav", "a/3.wav"}));
    // Nothing plays before its download arrives; the answers come out of order.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(log->Opened().empty());
    // Answers arrive 3, 2, 1, and the 0 on a/2 marks it failed. The player still opens 1 before 3,
    // and it opens the local path the centre filled in at request time ("/oss/a/1.wav"), not the
    // one the answer carries ("/oss/1.wav").
    player->OnFileDownloaded(1, "a/3.wav", "/oss/3.wav");
    player->OnFileDownloaded(0, "a/2.wav", "/oss/2.wav");
    player->OnFileDownloaded(1, "a/1.wav", "/oss/1.wav");
    ASSERT_TRUE(WaitFor([&] { return player->GetQueue().empty(); }));
    EXPECT_EQ(log->Opened(), (std::vector<std::string>{"/oss/a/1.wav", "/oss/a/3.wav"}));
}

TEST_F(WavePlayerTest, ReplacingStopsWhatPlaysAndPlaysTheNewFile)
{
    log->playMs = 60000;
    const std::string first = LocalFile("first.wav");
    const std::string second = LocalFile("second.wav");
    player->Play(first.c_str(), false, false);
    ASSERT_TRUE(WaitFor([&] { return player->IsDeviceOpen(); }));
    const int closesBefore = log->closes;
    // The last argument true replaces the queue: one item is left, and it is the new file.
    player->Play(second.c_str(), false, true);
    // The old sound was closed by the call itself, not by a later poll.
    EXPECT_GT(log->closes, closesBefore);
    ASSERT_TRUE(WaitFor([&] { return log->Opened().size() == 2; }));
    EXPECT_EQ(log->Opened().back(), second);
    EXPECT_EQ(player->GetQueue().size(), 1u);
}

TEST_F(WavePlayerTest, LocalFilesThatAreMissingOrUnplayableLeaveTheQueue)
{
    // A missing local file is out of the queue by the time Play returns.
    player->Play((dir.path() + "/missing.wav").c_str(), false, false);
    EXPECT_TRUE(player->GetQueue().empty());
    const std::string broken = LocalFile("broken.wav");
    const std::string good = LocalFile("good.wav");
    // broken.wav is opened and fails, then good.wav plays: a failed open moves on to the next
    // item.
    player->Play(broken.c_str(), false, false);
    player->Play(good.c_str(), false, false);
    ASSERT_TRUE(WaitFor([&] { return player->GetQueue().empty(); }));
    EXPECT_EQ(log->Opened(), (std::vector<std::string>{broken, good}));
}

TEST_F(WavePlayerTest, ARefusedDownloadDoesNotHoldUpTheQueue)
{
    // The first request is refused and never answered; the queue still empties once a/2's answer
    // comes.
    centre.ready = false;
    player->Play("a/1.wav", true, false);
    centre.ready = true;
    player->Play("a/2.wav", true, false);
    player->OnFileDownloaded(1, "a/2.wav", "/oss/a/2.wav");
    ASSERT_TRUE(WaitFor([&] { return player->GetQueue().empty(); }));
    EXPECT_EQ(log->Opened(), (std::vector<std::string>{"/oss/a/2.wav"}));
}

TEST_F(WavePlayerTest, StopAndClearEmptiesTheQueue)
{
    log->playMs = 60000;
    player->Play(LocalFile("one.wav").c_str(), false, false);
    player->Play(LocalFile("two.wav").c_str(), false, false);
    ASSERT_TRUE(WaitFor([&] { return player->IsDeviceOpen(); }));
    // StopAndClear acts within the call: the queue is empty and the output is stopped without any
    // wait.
    player->StopAndClear();
    EXPECT_TRUE(player->GetQueue().empty());
    EXPECT_FALSE(log->playing);
}

TEST_F(WavePlayerTest, ShutdownEndsTheWorkerAndWithdrawsFromDownloads)
{
    log->playMs = 60000;
    player->Play(LocalFile("one.wav").c_str(), false, false);
    player->Play("a/9.wav", true, false);
    ASSERT_TRUE(WaitFor([&] { return player->IsDeviceOpen(); }));
    const auto started = std::chrono::steady_clock::now();
    // Although one.wav would play for a minute, Shutdown returns within 3 s. It withdraws the
    // player once from downloads (the empty-name call) and empties the queue.
    player->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(player->GetQueue().empty());
    EXPECT_FALSE(log->playing);
    ASSERT_EQ(centre.withdrawn.size(), 1u);
    EXPECT_EQ(centre.withdrawn[0], player.get());
    // A late download answer and later plays change nothing.
    player->OnFileDownloaded(1, "a/9.wav", "/oss/a/9.wav");
    player->Play(LocalFile("two.wav").c_str(), false, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(player->GetQueue().empty());
    EXPECT_EQ(log->Opened().size(), 1u);
}

TEST_F(WavePlayerTest, ATradesVoiceNotesReplaceTheQueueInNoteOrder)
{
    log->playMs = 60000;
    player->Play(LocalFile("old.wav").c_str(), false, false);
    ASSERT_TRUE(WaitFor([&] { return player->IsDeviceOpen(); }));
    FixedNotes notes;
    notes.notes = {{"text only", 0, "", 0}, {"", 3, "v/1.wav", 0}, {"", 2, "v/2.wav", 0}};
    // The text-only note is skipped, so two voices are counted and queued in note order. What
    // played is stopped, and the new first item waits for its download.
    EXPECT_EQ(QueueTradeVoices(notes, 7, *player), 2);
    EXPECT_FALSE(log->playing);
    const std::vector<VoiceQueueItem> queue = player->GetQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].key, "v/1.wav");
    EXPECT_EQ(queue[1].key, "v/2.wav");
    EXPECT_EQ(queue[0].state, VoiceQueueItem::kWaiting);
    // A trade without voice notes leaves the queue alone.
    EXPECT_EQ(QueueTradeVoices(notes, 8, *player), 0);
    EXPECT_EQ(player->GetQueue().size(), 2u);
}
