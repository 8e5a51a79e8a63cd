/*
 * Tests WQ_Pacakge's wire layout and CPacketCutter, which buffers appended bytes and cuts them
 * into heap packets at each four-byte terminator. Feed drives a cutter one chunk at a time and
 * takes ownership of every packet Cut returns. It turns each packet into a comparable Cut record,
 * so each case states which packets every arrival delivered. The cases check that packet
 * boundaries do not depend on how the stream is split and that short frames are dropped. They also
 * check that a buffer without a terminator trips the size limit until Clear.
 */
#include "marketdata/PacketCutter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "marketdata/QuotePackage.h"
#include "tests/marketdata/LoopbackPeer.h"

namespace {

// One cut packet's command, type and payload as strings; the defaulted == lets whole delivery
// lists be compared.
struct Cut {
    std::string command;
    std::string type;
    std::string payload;
    bool operator==(const Cut&) const = default;
};

std::string Field(const char* bytes, int size)
{
    // Reads a fixed-width, NUL-padded field: stops at the first NUL, or after size bytes if there
    // is none.
    return std::string(bytes, strnlen(bytes, size));
}

// Feeds the chunks one by one and records what each arrival delivered.
std::vector<std::vector<Cut>> Feed(const std::vector<std::string>& chunks, CPacketCutter& cutter)
{
    std::vector<std::vector<Cut>> deliveries;
    for (const std::string& chunk : chunks) {
        cutter.Append(chunk.data(), chunk.size());
        std::vector<WQ_Pacakge*> packets;
        cutter.Cut(packets);
        std::vector<Cut> cut;
        for (WQ_Pacakge* p : packets) {
            // Cut hands each packet to the caller, so it is deleted once its fields are copied.
            std::unique_ptr<WQ_Pacakge> owned(p);
            cut.push_back({Field(p->Command, 8), Field(p->Type, 4), std::string(p->Payload ? p->Payload : "", p->Length)});
        }
        deliveries.push_back(cut);
    }
    return deliveries;
}

TEST(QuotePackageTest, WireBytesAreCommandTypePayloadTerminator)
{
    WQ_Pacakge subscribe("SHFE|cu|09", 10, "HQDY", "TXT");
    // 8-byte command, 4-byte type, payload, terminator: 8 + 4 + 10 + 4 = 26 bytes; the empty
    // heartbeat is 8 + 4 + 4 = 16.
    EXPECT_EQ(subscribe.WireBytes(), std::string("HQDY\0\0\0\0TXT\0SHFE|cu|09\x40\x25\x26\x29", 26));
    EXPECT_EQ(HeartBeatPkg().WireBytes(), std::string("HBET\0\0\0\0TXT\0\x40\x25\x26\x29", 16));

    // Names longer than their field are cut to 8 and 4 bytes, and a null payload of length 3 reads
    // as three zero bytes.
    WQ_Pacakge longNames(nullptr, 3, "ABCDEFGHIJ", "GZIPX");
    EXPECT_EQ(std::string(longNames.Command, 8), "ABCDEFGH");
    EXPECT_EQ(std::string(longNames.Type, 4), "GZIP");
    EXPECT_EQ(std::string(longNames.Payload, 3), std::string(3, '\0'));
    EXPECT_TRUE(subscribe.IsCommand("HQDY"));
    EXPECT_FALSE(subscribe.IsCommand("HQD"));
    EXPECT_TRUE(HeartBeatPkg().IsType("TXT"));
}

TEST(PacketCutterTest, CutsTheStreamWhateverTheChunks)
{
    const std::string a = Frame("HQDY", "GZIP", "abc");
    const std::string b = Frame("HYLB", "TXT", "{\"x\":1}");
    const Cut cutA{"HQDY", "GZIP", "abc"};
    const Cut cutB{"HYLB", "TXT", "{\"x\":1}"};
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::vector<Cut>> expected;
    } cases[] = {
        {"two packets in one read", {a + b}, {{cutA, cutB}}},
        {"one packet over three reads", {a.substr(0, 5), a.substr(5, 9), a.substr(14)}, {{}, {}, {cutA}}},
        {"terminator split between reads", {a.substr(0, a.size() - 2), a.substr(a.size() - 2)}, {{}, {cutA}}},
        {"empty payload", {Frame("HBET", "TXT", "")}, {{{"HBET", "TXT", ""}}}},
        // The short frame is dropped and the packet behind it is cut at once,
        // not on the next arrival.
        {"short frame before a packet", {std::string("junk\x40\x25\x26\x29") + a}, {{cutA}}},
        {"short frame alone", {std::string("\x40\x25\x26\x29")}, {{}}},
        {"packet then a partial one", {a + b.substr(0, 7), b.substr(7)}, {{cutA}, {cutB}}},
    };
    // A fresh cutter per case, so bytes left from one case cannot reach the next.
    for (const Case& c : cases) {
        CPacketCutter cutter;
        EXPECT_EQ(Feed(c.chunks, cutter), c.expected) << c.name;
        EXPECT_EQ(cutter.Pending(), 0u) << c.name;
    }
}

TEST(PacketCutterTest, PayloadWithTerminatorIsCutAtItAndTheStreamRecovers)
{
    // No escaping on the wire: the first piece ends at the stray terminator,
    // the rest reads as a frame of its own; the next packet is intact.
    std::string stray = Frame("HQDY", "GZIP", std::string("ab\x40\x25\x26\x29" "cd"));
    CPacketCutter cutter;
    auto got = Feed({stray + Frame("HBET", "TXT", "")}, cutter);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_FALSE(got[0].empty());
    EXPECT_EQ(got[0].front(), (Cut{"HQDY", "GZIP", "ab"}));
    EXPECT_EQ(got[0].back(), (Cut{"HBET", "TXT", ""}));
}

TEST(PacketCutterTest, BytesWithoutTerminatorGoOverTheLimit)
{
    // The argument is the buffer limit; 101 bytes with no terminator is one more than it.
    CPacketCutter cutter(100);
    std::string noise(101, 'x');
    std::vector<WQ_Pacakge*> packets;
    cutter.Append(noise.data(), noise.size());
    cutter.Cut(packets);
    EXPECT_TRUE(packets.empty());
    EXPECT_TRUE(cutter.OverLimit());
    cutter.Clear();
    EXPECT_FALSE(cutter.OverLimit());
}

}  // namespace
