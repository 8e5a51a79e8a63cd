// The wave file the recorder writes, byte by byte, and the reader's handling
// of the files other programs write.
#include "platform/media/WaveFile.h"

#include "platform/base/FileSystem.h"

#include "tests/common/TestProgramDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Voice notes are recorded in this format.
constexpr WaveFormat kVoice = PcmWaveFormat(2, 11025, 16);

// Little-endian 32-bit value at byte at; at+3 must lie inside the vector. The top byte is widened
// before the shift by 24, so a byte of 0x80 or more cannot overflow a signed int.
std::uint32_t Le32(const std::vector<BYTE>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Little-endian 16-bit value: 0x44 then 0xAC gives 0xAC44, that is 44100.
std::uint32_t Le16(const std::vector<BYTE>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

std::string Tag(const std::vector<BYTE>& b, std::size_t at)
{
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// Bytes i*7+3 cut to eight bits: 3, 10, 17, and at i=37 the value 262 becomes 6. Because 7 is odd,
// the pattern repeats only every 256 bytes.
std::vector<BYTE> Samples(std::size_t n)
{
    std::vector<BYTE> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<BYTE>(i * 7 + 3);
    return s;
}

// Chunk header: the four-character tag, then the size little-endian, low byte first.
void Append(std::vector<BYTE>& out, const char* tag, std::uint32_t size)
{
    out.insert(out.end(), tag, tag + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(size >> (8 * i)));
}

} // namespace

TEST(WaveFile, HeaderBytesOfTheRecordingFormat)
{
    EXPECT_EQ(kVoice.blockAlign, 4);
    // 11025 frames a second times blockAlign 4 (two channels, two bytes each).
    EXPECT_EQ(kVoice.avgBytesPerSec, 44100u);
    EXPECT_TRUE(IsPlayablePcm(kVoice));

    const std::vector<BYTE> samples = Samples(110250);  // 2.5 seconds
    const std::vector<BYTE> file = BuildWaveFile(kVoice, samples.data(), samples.size());
    // 44 bytes precede the samples: a 12-byte RIFF header, a 24-byte fmt chunk and the 8-byte data
    // header.
    ASSERT_EQ(file.size(), 44u + samples.size());
    EXPECT_EQ(Tag(file, 0), "RIFF");
    // The RIFF size counts everything after its own eight bytes: 4 + 24 + 8, then the samples.
    EXPECT_EQ(Le32(file, 4), 36u + 110250u);
    EXPECT_EQ(Tag(file, 8), "WAVE");
    EXPECT_EQ(Tag(file, 12), "fmt ");
    EXPECT_EQ(Le32(file, 16), 16u);
    EXPECT_EQ(Le16(file, 20), 1u);       // PCM
    EXPECT_EQ(Le16(file, 22), 2u);       // channels
    EXPECT_EQ(Le32(file, 24), 11025u);   // samples per second
    EXPECT_EQ(Le32(file, 28), 44100u);   // bytes per second
    EXPECT_EQ(Le16(file, 32), 4u);       // block alignment
    EXPECT_EQ(Le16(file, 34), 16u);      // bits per sample
    EXPECT_EQ(Tag(file, 36), "data");
    EXPECT_EQ(Le32(file, 40), 110250u);
    EXPECT_EQ(0, std::memcmp(file.data() + 44, samples.data(), samples.size()));
}

TEST(WaveFile, WrittenFileReadsBackAndIsTruncatedOnRewrite)
{
    TestProgramDir dir;
    const std::string path = dir.path() + "/录音.wav";
    const std::vector<BYTE> first = Samples(4000);
    // A 4000-byte file comes first, so the 40-byte rewrite must shrink it; a size of 84 shows the
    // old tail is gone.
    ASSERT_TRUE(WriteWaveFile(path.c_str(), kVoice, first.data(), first.size()));
    const std::vector<BYTE> second = Samples(40);
    ASSERT_TRUE(WriteWaveFile(path.c_str(), kVoice, second.data(), second.size()));

    WaveFormat format;
    std::vector<BYTE> data;
    ASSERT_TRUE(ReadWaveFile(path.c_str(), format, data));
    EXPECT_EQ(0, std::memcmp(&format, &kVoice, sizeof(format)));
    EXPECT_EQ(data, second);
    EXPECT_EQ(GetFileSize(path.c_str()), 44 + 40);

    EXPECT_FALSE(WriteWaveFile((dir.path() + "/missing/x.wav").c_str(), kVoice, first.data(), first.size()));
    EXPECT_FALSE(ReadWaveFile((dir.path() + "/none.wav").c_str(), format, data));
}

TEST(WaveFile, ReaderSkipsOtherChunksAndRejectsWhatIsNoPcmWave)
{
    const WaveFormat mono8 = PcmWaveFormat(1, 8000, 8);
    const std::vector<BYTE> canonical = BuildWaveFile(mono8, Samples(9).data(), 9);
    // Bytes 12 to 35: the fmt chunk's eight-byte header and its 16-byte body.
    auto fmtChunk = std::vector<BYTE>(canonical.begin() + 12, canonical.begin() + 36);

    // A list chunk of odd size (padded) before the format, a longer format
    // chunk, and a data chunk that claims more than the file holds.
    std::vector<BYTE> rich;
    // RIFF size 0: the parse must still succeed, so the reader walks the chunks without trusting
    // this size.
    Append(rich, "RIFF", 0);
    rich.insert(rich.end(), {'W', 'A', 'V', 'E'});
    // The size 3 is odd, so a pad byte follows and the reader must skip 4 bytes to reach the fmt
    // header.
    Append(rich, "LIST", 3);
    rich.insert(rich.end(), {1, 2, 3, 0});
    // An 18-byte body: the 16-byte PCM body from the canonical chunk plus two zero bytes the
    // reader must pass over.
    Append(rich, "fmt ", 18);
    rich.insert(rich.end(), fmtChunk.begin() + 8, fmtChunk.end());
    rich.insert(rich.end(), {0, 0});
    // Claims 100 bytes with only 3 present; just those 3 are expected back.
    Append(rich, "data", 100);
    rich.insert(rich.end(), {10, 20, 30});

    WaveFormat format;
    std::vector<BYTE> data;
    ASSERT_TRUE(ParseWaveFile(rich, format, data));
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bitsPerSample, 8);
    EXPECT_EQ(data, (std::vector<BYTE>{10, 20, 30}));

    struct Case {
        const char* name;
        std::vector<BYTE> image;
    };
    std::vector<BYTE> floatFormat = canonical;
    // Byte 20 is the format tag's low byte; 3 tags IEEE float, not PCM.
    floatFormat[20] = 3;
    std::vector<BYTE> dataFirst;
    Append(dataFirst, "RIFF", 0);
    dataFirst.insert(dataFirst.end(), {'W', 'A', 'V', 'E'});
    Append(dataFirst, "data", 2);
    dataFirst.insert(dataFirst.end(), {1, 2});
    dataFirst.insert(dataFirst.end(), fmtChunk.begin(), fmtChunk.end());
    std::vector<BYTE> notRiff = canonical;
    notRiff[0] = 'X';
    // 30 bytes stops inside the fmt body, which starts at byte 20; 36 bytes ends right after the
    // fmt chunk.
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", notRiff},
        {"header only", std::vector<BYTE>(canonical.begin(), canonical.begin() + 12)},
        {"format cut short", std::vector<BYTE>(canonical.begin(), canonical.begin() + 30)},
        {"no data chunk", std::vector<BYTE>(canonical.begin(), canonical.begin() + 36)},
        {"not PCM", floatFormat},
        {"data before format", dataFirst},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseWaveFile(c.image, format, data)) << c.name;
}

TEST(WaveFile, PlayableFormats)
{
    EXPECT_TRUE(IsPlayablePcm(PcmWaveFormat(1, 8000, 8)));
    EXPECT_TRUE(IsPlayablePcm(PcmWaveFormat(2, 48000, 16)));
    EXPECT_FALSE(IsPlayablePcm(PcmWaveFormat(3, 11025, 16)));
    EXPECT_FALSE(IsPlayablePcm(PcmWaveFormat(2, 11025, 24)));
    EXPECT_FALSE(IsPlayablePcm(PcmWaveFormat(2, 0, 16)));
    WaveFormat inconsistent = kVoice;
    // avgBytesPerSec must agree with the rate times blockAlign, 44100 here.
    inconsistent.avgBytesPerSec = 1;
    EXPECT_FALSE(IsPlayablePcm(inconsistent));
}
