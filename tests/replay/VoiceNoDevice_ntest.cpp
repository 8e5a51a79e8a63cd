// Without any sound device, recording refuses with the microphone text and a
// queued voice file is dropped instead of blocking the queue.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <QCoreApplication>

#include "platform/media/WaveFile.h"
#include "replay/WavePlayer.h"
#include "replay/WaveRecorder.h"
#include "tests/common/StubTickvault.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"

namespace {

// Runs at load, before any test, so PulseAudio clients look for a server at a path that does not
// exist and find no sound device. The returned value is kept only to make the call happen.
[[maybe_unused]] const int g_noServer = setenv("PULSE_SERVER", "unix:/nonexistent/wq-no-sound", 1);

struct App : ::testing::Environment {
    void SetUp() override
    {
        // QCoreApplication keeps argc and argv by reference, so they are static and outlive it.
        // One is created only if none exists yet.
        static int argc = 1;
        static char name[] = "voice_nodevice";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new App);

} // namespace

TEST(VoiceNoDevice, RecorderAndPlayerFailCleanly)
{
    TestProgramDir dir;
    const std::string path = dir.path() + "/note.wav";
    WaveRecorder recorder;
    EXPECT_FALSE(recorder.Start(path.c_str()));
    EXPECT_EQ(recorder.GetErrorText(), CString("打开麦克风失败"));
    EXPECT_FALSE(recorder.IsRecording());
    // Stop after a failed Start still reports success, and no file is left behind.
    EXPECT_TRUE(recorder.Stop());
    EXPECT_FALSE(std::ifstream(path).good());

    const std::vector<BYTE> silence(4410, 0);
    const std::string clip = dir.path() + "/clip.wav";
    ASSERT_TRUE(WriteWaveFile(clip.c_str(), WaveRecorder::kFormat, silence.data(), silence.size()));
    StubTickvault centre;
    CurrentTestCentre() = &centre;
    {
        CWavePlayer player;
        player.Play(clip.c_str(), false, false);
        // With no device to open, the player drops the clip and the queue empties instead of
        // waiting on it.
        EXPECT_TRUE(WaitUntil([&] { return player.GetQueue().empty(); }, 60000));
        EXPECT_FALSE(player.IsDeviceOpen());
    }
    CurrentTestCentre() = nullptr;
}
