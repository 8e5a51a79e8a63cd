// Large buffers on pages of their own: the pages go back to the system the
// moment the buffer frees them, and a container keeps its contents across
// growing and shrinking between heap blocks and mapped pages.
#include "platform/base/MappedMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Record {
    int Day = 0;
    double Price = 0;
    char Text[48] = {};
};

// Whether the page at p is mapped in this process.
bool IsMapped(void* p)
{
    unsigned char resident = 0;
    const long page = sysconf(_SC_PAGESIZE);
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~static_cast<std::uintptr_t>(page - 1));
    return mincore(start, static_cast<std::size_t>(page), &resident) == 0 || errno != ENOMEM;
}

TEST(MappedMemoryTest, PagesGoBackToTheSystemWhenGivenBack)
{
    const std::size_t before = MappedPagesInUse();
    constexpr std::size_t kBytes = 3 * 1024 * 1024 + 5;
    auto* pages = static_cast<char*>(MapPages(kBytes));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages[kBytes - 1], 0) << "fresh pages are zeroed";
    std::memset(pages, 0x5a, kBytes);
    EXPECT_GE(MappedPagesInUse() - before, kBytes);
    EXPECT_TRUE(IsMapped(pages + kBytes - 1));

    UnmapPages(pages, kBytes);
    EXPECT_EQ(MappedPagesInUse(), before);
    EXPECT_FALSE(IsMapped(pages)) << "the first page is no longer the process's";
    EXPECT_FALSE(IsMapped(pages + kBytes - 1)) << "nor the last, rounded up";
    UnmapPages(nullptr, kBytes);
    EXPECT_EQ(MapPages(0), nullptr);
}

TEST(MappedMemoryTest, ContainerKeepsItsContentsFromHeapBlocksToPagesAndBack)
{
    const std::size_t before = MappedPagesInUse();
    std::vector<Record, MappedAllocator<Record>> records;
    constexpr int kSmall = 100;
    constexpr int kLarge = 50000;  // several megabytes
    for (int i = 0; i < kSmall; ++i)
        records.push_back({i, i * 0.5, {}});
    EXPECT_EQ(MappedPagesInUse(), before) << "small blocks stay on the heap";

    for (int i = kSmall; i < kLarge; ++i)
        records.push_back({i, i * 0.5, {}});
    EXPECT_GE(MappedPagesInUse() - before, records.capacity() * sizeof(Record));
    for (int i = 0; i < kLarge; ++i)
        ASSERT_EQ(records[static_cast<std::size_t>(i)].Day, i) << i;

    records.erase(records.begin(), records.end() - kSmall);
    records.shrink_to_fit();
    EXPECT_EQ(MappedPagesInUse(), before) << "the room left went back to the heap";
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kSmall));
    EXPECT_EQ(records.front().Day, kLarge - kSmall);
    EXPECT_EQ(records.back().Price, (kLarge - 1) * 0.5);

    records.reserve(kLarge);
    EXPECT_GT(MappedPagesInUse(), before);
    decltype(records)().swap(records);
    EXPECT_EQ(MappedPagesInUse(), before);
}

// A buffer sized for what a gzip trailer announces is written only as far as
// it is filled: the rest of its pages never become resident.
TEST(MappedMemoryTest, ResizedBytesAreNotWrittenUntilFilled)
{
    constexpr std::size_t kBytes = 64 * 1024 * 1024;
    MappedVector<char> buffer;
    buffer.resize(kBytes);
    std::memset(buffer.data(), 'x', 4096);
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pages = kBytes / static_cast<std::size_t>(page);
    auto* start = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(buffer.data()) &
                                          ~static_cast<std::uintptr_t>(page - 1));
    std::vector<unsigned char> resident(pages + 1);
    ASSERT_EQ(mincore(start, kBytes, resident.data()), 0);
    std::size_t touched = 0;
    for (std::size_t i = 0; i < pages; ++i)
        touched += resident[i] & 1;
    EXPECT_LT(touched, pages / 16) << "of " << pages << " pages";
    EXPECT_EQ(buffer[kBytes - 1], 0) << "fresh pages read as zero";
    MappedVector<char> copy(3, 'a');
    EXPECT_EQ(std::string(copy.begin(), copy.end()), "aaa");
}

}  // namespace
