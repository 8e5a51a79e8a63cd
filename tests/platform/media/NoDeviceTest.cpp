// Without any sound device (here: the sound server is pointed at a socket
// that does not exist), recording and playback refuse cleanly and at once.
#include "platform/media/WaveFile.h"
#include "platform/media/WaveIn.h"
#include "platform/media/WavePlayback.h"

#include "tests/common/TestProgramDir.h"
#include "tests/platform/media/MediaTestApp.h"

#include <chrono>
#include <cstdlib>

namespace {

// Before anything in the process asks for devices.
[[maybe_unused]] const int g_noServer = setenv("PULSE_SERVER", "unix:/nonexistent/wq-no-sound", 1);
// Registering during static initialisation puts the application object in place before the first
// test runs.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new MediaTestEnvironment);

// The PCM format for both tests; the second test sets its bitsPerSample to 12 to get one recording
// refuses.
constexpr WaveFormat kVoice = PcmWaveFormat(2, 11025, 16);

} // namespace

TEST(WaveNoDevice, RecordingAndPlaybackFailCleanly)
{
    const auto started = std::chrono::steady_clock::now();
    CWaveIn in;
    int calls = 0;
    // Open must fail without a sound server, and the callback must never fire, which the count
    // checks at the end.
    EXPECT_FALSE(in.Open(kVoice, [&calls](const BYTE*, std::size_t) { ++calls; }));
    EXPECT_FALSE(in.IsOpen());
    EXPECT_FALSE(in.Start());
    // Reset and Close must still be callable after a failed Open.
    in.Reset();
    in.Close();
    EXPECT_EQ(calls, 0);

    TestProgramDir dir;
    const std::vector<BYTE> silence(4410, 0);
    const std::string path = dir.path() + "/clip.wav";
    // Writing the file needs no device, so it must succeed; the failure below then comes from
    // playback alone.
    ASSERT_TRUE(WriteWaveFile(path.c_str(), kVoice, silence.data(), silence.size()));
    CWavePlayback play;
    EXPECT_FALSE(play.Open(path.c_str()));
    EXPECT_EQ(play.GetMode(), MCI_MODE_NOT_READY);
    EXPECT_FALSE(play.Play());
    play.Stop();
    play.Close();

    const auto elapsed = std::chrono::steady_clock::now() - started;
    // All refusals together must take under 4 s, so none of them may wait out a connection
    // timeout.
    EXPECT_LT(elapsed, std::chrono::seconds(4));
}

TEST(WaveNoDevice, FilesThatCannotPlayAreRefusedBeforeAnyDevice)
{
    TestProgramDir dir;
    CWavePlayback play;
    // A null path, a missing file and a file without a wave header are all turned away. A 12-bit
    // format with a null callback makes recording's Open fail as well.
    EXPECT_FALSE(play.Open(nullptr));
    EXPECT_FALSE(play.Open((dir.path() + "/missing.wav").c_str()));
    const std::string junk = dir.path() + "/junk.wav";
    FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a wave file at all, just text", f);
    std::fclose(f);
    EXPECT_FALSE(play.Open(junk.c_str()));
    CWaveIn in;
    WaveFormat odd = kVoice;
    odd.bitsPerSample = 12;
    EXPECT_FALSE(in.Open(odd, nullptr));
}
