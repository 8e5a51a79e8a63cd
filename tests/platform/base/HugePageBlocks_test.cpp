// Large blocks carved from huge-page regions: blocks never overlap and keep
// their bytes whichever thread takes or gives them back; huge pages that no
// block covers are kept for the next blocks only up to the bound, the rest
// go back to the system; a container on them starts from zeros even on a
// block that a former owner wrote.
#include "platform/base/MappedMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;

struct Block {
    unsigned char* At = nullptr;
    std::size_t Bytes = 0;
    unsigned char Mark = 0;
};

// Marks every 64 KB of block, and its last byte, with its mark.
void Write(const Block& block)
{
    for (std::size_t k = 0; k < block.Bytes; k += 65536)
        block.At[k] = block.Mark;
    block.At[block.Bytes - 1] = block.Mark;
}

bool HoldsItsMark(const Block& block)
{
    for (std::size_t k = 0; k < block.Bytes; k += 65536)
        if (block.At[k] != block.Mark)
            return false;
    return block.At[block.Bytes - 1] == block.Mark;
}

// Bytes of [at, at + bytes) resident in this process (0 where unmapped).
std::size_t ResidentBytes(const unsigned char* at, std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (mincore(const_cast<unsigned char*>(at), bytes, pages.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char p : pages)
        resident += (p & 1) * page;
    return resident;
}

TEST(HugePageBlocksTest, BlocksNeverOverlapAndKeepTheirBytesWhicheverThreadGivesThemBack)
{
    const std::size_t inUse = HugePageBlocksInUse();
    std::mt19937 rng(29);
    std::uniform_int_distribution<std::size_t> size(1, 6 * 1024 * 1024), oneIn(0, 9);
    std::vector<Block> live;
    std::size_t taken = 0;
    unsigned char mark = 0;
    for (int step = 0; step < 300; ++step) {
        if (live.size() < 3 || oneIn(rng) < 6) {
            Block block;
            // Now and then a block larger than a region.
            block.Bytes = oneIn(rng) == 0 && step % 7 == 0 ? std::size_t{40} << 20 : size(rng);
            block.At = static_cast<unsigned char*>(TakeHugePageBlock(block.Bytes));
            ASSERT_NE(block.At, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block.At) % 4096, 0u);
            block.Mark = ++mark == 0 ? ++mark : mark;
            Write(block);
            live.push_back(block);
            taken += (block.Bytes + 4095) / 4096 * 4096;
        } else {
            // A few blocks at once, given back by another thread or this one.
            std::vector<Block> going;
            for (int k = 0; k < 3 && !live.empty(); ++k) {
                const std::size_t at = rng() % live.size();
                going.push_back(live[at]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            }
            const auto giveBack = [going] {
                for (const Block& block : going)
                    GiveHugePageBlock(block.At, block.Bytes);
            };
            if (oneIn(rng) < 5)
                std::thread(giveBack).join();
            else
                giveBack();
            for (const Block& block : going)
                taken -= (block.Bytes + 4095) / 4096 * 4096;
        }
        ASSERT_EQ(HugePageBlocksInUse() - inUse, taken) << "step " << step;
        std::vector<Block> byAddress = live;
        std::sort(byAddress.begin(), byAddress.end(), [](const Block& a, const Block& b) { return a.At < b.At; });
        for (std::size_t k = 0; k < byAddress.size(); ++k) {
            ASSERT_TRUE(HoldsItsMark(byAddress[k])) << "step " << step;
            if (k > 0) {
                ASSERT_LE(byAddress[k - 1].At + byAddress[k - 1].Bytes, byAddress[k].At) << "step " << step;
            }
        }
    }
    std::thread([&live] {
        for (const Block& block : live)
            GiveHugePageBlock(block.At, block.Bytes);
    }).join();
    EXPECT_EQ(HugePageBlocksInUse(), inUse);
    EXPECT_LE(HugePageRegionsMapped(), (std::size_t{64} << 20) + kHugePagesKeptFree)
        << "regions with nothing in use are given back, but for the kept pages";
    GiveHugePageBlock(nullptr, 4096);
    EXPECT_EQ(TakeHugePageBlock(0), nullptr);
}

TEST(HugePageBlocksTest, FreedHugePagesAreKeptUpToTheBoundAndTheRestGoBack)
{
    ASSERT_EQ(HugePageBlocksInUse(), 0u) << "the test reads where blocks land";
    // Twelve huge pages side by side, written, and a block after them that
    // holds the region.
    constexpr int kPages = 12;
    auto* first = static_cast<unsigned char*>(TakeHugePageBlock(kHuge));
    ASSERT_NE(first, nullptr);
    std::vector<unsigned char*> pages{first};
    for (int k = 1; k < kPages; ++k) {
        pages.push_back(static_cast<unsigned char*>(TakeHugePageBlock(kHuge)));
        ASSERT_EQ(pages.back(), first + k * kHuge) << "blocks are taken from the lowest free room";
    }
    void* holder = TakeHugePageBlock(kMappedFromBytes);
    for (unsigned char* page : pages)
        std::memset(page, 0x5a, kHuge);
    EXPECT_EQ(ResidentBytes(first, kPages * kHuge), kPages * kHuge);

    std::thread([&pages] {
        for (unsigned char* page : pages)
            GiveHugePageBlock(page, kHuge);
    }).join();
    const std::size_t kept = ResidentBytes(first, kPages * kHuge);
    EXPECT_LE(kept, kHugePagesKeptFree) << "the rest went back to the system";
    EXPECT_EQ(ResidentBytes(first, kHugePagesKeptFree), kept) << "the lowest are kept";
    EXPECT_GT(kept, 0u);

    // The next block takes a kept page as its last owner left it; a
    // container on it starts from zeros all the same.
    auto* again = static_cast<unsigned char*>(TakeHugePageBlock(kHuge));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again[kHuge / 2], 0x5a);
    GiveHugePageBlock(again, kHuge);
    HugePageVector<int> zeros(kHuge / sizeof(int));
    EXPECT_EQ(reinterpret_cast<unsigned char*>(zeros.data()), first);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](int v) { return v == 0; }));
    zeros = HugePageVector<int>();

    GiveHugePageBlock(holder, kMappedFromBytes);
    EXPECT_EQ(HugePageBlocksInUse(), 0u);
    EXPECT_LE(ResidentBytes(first, kPages * kHuge), kHugePagesKeptFree);
}

}  // namespace
