// Recording and playback on the real sound devices: a short clip recorded
// from the default input, written, and played to its end on the default
// output. CI provides silent null devices; without any device these tests
// are skipped (the no-device program covers that path).
#include "platform/media/SoundDevices.h"
#include "platform/media/WaveFile.h"
#include "platform/media/WaveIn.h"
#include "platform/media/WavePlayback.h"

#include "tests/common/TestProgramDir.h"
#include "tests/platform/media/MediaTestApp.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new MediaTestEnvironment);

constexpr WaveFormat kVoice = PcmWaveFormat(2, 11025, 16);

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct Recording {
    std::mutex lock;
    std::vector<BYTE> bytes;
    void Add(const BYTE* data, std::size_t n)
    {
        std::lock_guard<std::mutex> guard(lock);
        bytes.insert(bytes.end(), data, data + n);
    }
};

struct Done {
    std::atomic<int> calls{0};
    std::atomic<bool> playedToEnd{false};
    CWavePlayback::DoneCallback Callback()
    {
        return [this](bool end) {
            playedToEnd = end;
            ++calls;
        };
    }
};

// A clip of silence of the given length in the voice format.
std::string WriteClip(const TestProgramDir& dir, int ms)
{
    const std::vector<BYTE> silence(static_cast<std::size_t>(kVoice.avgBytesPerSec) * ms / 1000, 0);
    const std::string path = dir.path() + "/clip.wav";
    EXPECT_TRUE(WriteWaveFile(path.c_str(), kVoice, silence.data(), silence.size()));
    return path;
}

class WaveDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!media::HasDefaultSoundDevice(true) || !media::HasDefaultSoundDevice(false))
            GTEST_SKIP() << "no sound device; the test command starts silent ones";
    }
    TestProgramDir dir;
};

} // namespace

TEST_F(WaveDevice, RecordsAShortClipAtTheRequestedRate)
{
    Recording rec;
    auto recordedBytes = [&rec] {
        std::lock_guard<std::mutex> guard(rec.lock);
        return rec.bytes.size();
    };
    CWaveIn in;
    ASSERT_TRUE(in.Open(kVoice, [&rec](const BYTE* d, std::size_t n) { rec.Add(d, n); }));
    EXPECT_TRUE(in.IsOpen());
    EXPECT_FALSE(in.IsRecording());
    ASSERT_TRUE(in.Start());
    EXPECT_TRUE(in.IsRecording());
    // A second and a half at 44100 bytes a second.
    constexpr std::size_t kAsked = 44100 * 3 / 2;
    ASSERT_TRUE(WaitFor([&] { return recordedBytes() >= kAsked; }, 60000)) << recordedBytes() << " bytes came";
    in.Reset();
    EXPECT_FALSE(in.IsRecording());
    const std::size_t recorded = recordedBytes();
    in.Close();
    EXPECT_FALSE(in.IsOpen());

    // At most what the device says it recorded, by its own count, at 44100
    // bytes a second; whole sample frames only.
    EXPECT_GE(recorded, kAsked);
    EXPECT_GT(in.RecordedUsec(), 0u) << "the device said nothing of what it recorded";
    EXPECT_LE(static_cast<double>(recorded), in.RecordedUsec() * 44100.0 / 1e6 + 8)
        << "the device recorded " << in.RecordedUsec() << " us";
    EXPECT_EQ(recorded % kVoice.blockAlign, 0u);
    // Nothing arrives after the reset.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(recordedBytes(), recorded);

    // The recording makes a file that plays.
    const std::string path = dir.path() + "/voice.wav";
    ASSERT_TRUE(WriteWaveFile(path.c_str(), kVoice, rec.bytes.data(), rec.bytes.size()));
    CWavePlayback play;
    EXPECT_TRUE(play.Open(path.c_str()));
}

TEST_F(WaveDevice, PlaysToTheEndAndTellsOnce)
{
    const std::string path = WriteClip(dir, 600);
    CWavePlayback play;
    EXPECT_EQ(play.GetMode(), MCI_MODE_NOT_READY);
    EXPECT_FALSE(play.Play());
    ASSERT_TRUE(play.Open(path.c_str()));
    EXPECT_EQ(play.GetMode(), MCI_MODE_STOP);

    Done done;
    const auto started = Clock::now();
    ASSERT_TRUE(play.Play(done.Callback()));
    EXPECT_EQ(play.GetMode(), MCI_MODE_PLAY);
    ASSERT_TRUE(WaitFor([&] { return play.GetMode() == MCI_MODE_STOP; }, 10000));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    EXPECT_GE(elapsed, 500);  // the device plays in real time
    ASSERT_TRUE(WaitFor([&] { return done.calls == 1; }, 1000));
    EXPECT_TRUE(done.playedToEnd);

    // The file stays open and plays again.
    ASSERT_TRUE(play.Play(done.Callback()));
    ASSERT_TRUE(WaitFor([&] { return done.calls == 2; }, 10000));
    EXPECT_TRUE(done.playedToEnd);
}

TEST_F(WaveDevice, StopAndReplaceEndAPlayAtOnce)
{
    const std::string path = WriteClip(dir, 5000);
    CWavePlayback play;
    ASSERT_TRUE(play.Open(path.c_str()));
    Done first, second;
    ASSERT_TRUE(play.Play(first.Callback()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Playing again stops the play in progress first.
    ASSERT_TRUE(play.Play(second.Callback()));
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.playedToEnd);
    EXPECT_EQ(play.GetMode(), MCI_MODE_PLAY);

    play.Stop();
    EXPECT_EQ(play.GetMode(), MCI_MODE_STOP);
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.playedToEnd);

    play.Close();
    EXPECT_EQ(play.GetMode(), MCI_MODE_NOT_READY);
    EXPECT_FALSE(play.Play());
}

TEST_F(WaveDevice, CallsFromManyThreadsAreSerialised)
{
    const std::string path = WriteClip(dir, 200);
    CWavePlayback play;
    ASSERT_TRUE(play.Open(path.c_str()));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                play.Play();
                play.GetMode();
                play.Stop();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(play.GetMode(), MCI_MODE_STOP);
}

TEST_F(WaveDevice, APlayStillRunningAtProcessExitEndsCleanly)
{
    // Like the program's process-wide player and recorder: static objects
    // whose destructors run while the process exits, here in mid-play and
    // mid-recording.
    static CWavePlayback player;
    ASSERT_TRUE(player.Open(WriteClip(dir, 3000).c_str()));
    ASSERT_TRUE(player.Play());
    static Recording rec;
    static CWaveIn recorder;
    ASSERT_TRUE(recorder.Open(kVoice, [](const BYTE* d, std::size_t n) { rec.Add(d, n); }));
    ASSERT_TRUE(recorder.Start());
}
