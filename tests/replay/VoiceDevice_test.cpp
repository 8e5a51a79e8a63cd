// Recording and playing a voice note on the real default sound devices (CI
// and the test command provide silent ones; without them this is skipped).
#include <gtest/gtest.h>

#include "platform/media/SoundDevices.h"
#include "platform/media/WaveFile.h"
#include "replay/WavePlayer.h"
#include "replay/WaveRecorder.h"
#include "tests/common/StubTickvault.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"

namespace {

std::uint32_t Le32(const std::string& s, std::size_t at)
{
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

class VoiceDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!media::HasDefaultSoundDevice(true) || !media::HasDefaultSoundDevice(false))
            GTEST_SKIP() << "no sound device; the test command starts silent ones";
    }
    TestProgramDir dir;
};

} // namespace

TEST_F(VoiceDevice, RecordsANoteAndPlaysItThroughThePlayer)
{
    // A note of two seconds in its format: 2 channels of 16 bits, 11025
    // frames a second.
    constexpr std::size_t kBytesPerSecond = 2 * 2 * 11025;
    constexpr std::size_t kAsked = 2 * kBytesPerSecond;
    const std::string path = dir.path() + "/note.wav";
    WaveRecorder recorder;
    ASSERT_TRUE(recorder.Start(path.c_str())) << recorder.GetErrorText().GetString();
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_TRUE(recorder.GetErrorText().IsEmpty());
    ASSERT_TRUE(WaitUntil([&] { return recorder.RecordedBytes() >= kAsked; }, 60000))
        << recorder.RecordedBytes() << " bytes came";
    ASSERT_TRUE(recorder.Stop());
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(recorder.RecordedBytes(), 0u);

    const std::string image = TestProgramDir::ReadFile(path);
    ASSERT_GT(image.size(), 44u);
    EXPECT_EQ(image.substr(0, 4), "RIFF");
    EXPECT_EQ(image.substr(8, 8), "WAVEfmt ");
    const std::uint32_t dataLength = Le32(image, 40);
    EXPECT_EQ(Le32(image, 4), dataLength + 36);
    EXPECT_EQ(image.size(), dataLength + 44u);
    // Everything recorded before the stop is kept, and no more than the
    // device says it recorded (by its own count, in the note's format), so
    // the file holds what the device heard at the rate the file says.
    EXPECT_GE(dataLength, kAsked);
    EXPECT_GT(recorder.DeviceSeconds(), 0.0) << "the device said nothing of what it recorded";
    EXPECT_LE(static_cast<double>(dataLength), recorder.DeviceSeconds() * kBytesPerSecond + 8)
        << std::fixed << "the device recorded " << recorder.DeviceSeconds() << " s";
    WaveFormat format;
    std::vector<BYTE> samples;
    ASSERT_TRUE(ReadWaveFile(path.c_str(), format, samples));
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 11025u);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.avgBytesPerSec, 44100u);

    StubTickvault centre;
    CurrentTestCentre() = &centre;
    {
        CWavePlayer player;
        player.Play(path.c_str(), false, true);
        EXPECT_TRUE(WaitUntil([&player] { return player.IsDeviceOpen(); }, 30000));
        // The note plays to its end and leaves the queue.
        EXPECT_TRUE(WaitUntil([&player] { return player.GetQueue().empty(); }, 30000));
        player.Shutdown();
    }
    CurrentTestCentre() = nullptr;
}
