#include "platform/base/MappedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace {

std::atomic<std::size_t> g_inUse{0};

std::size_t WholePages(std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* MapPages(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const std::size_t whole = WholePages(bytes);
    void* pages = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    g_inUse += whole;
    return pages;
}

void UnmapPages(void* pages, std::size_t bytes)
{
    if (!pages || !bytes)
        return;
    const std::size_t whole = WholePages(bytes);
    if (munmap(pages, whole) == 0)
        g_inUse -= whole;
}

std::size_t MappedPagesInUse()
{
    return g_inUse.load();
}

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Address room a region reserves: pages become resident only as blocks are written.
constexpr std::size_t kRegionBytes = std::size_t{32} << 20;

std::size_t RoundDown(std::size_t n, std::size_t unit)
{
    return n / unit * unit;
}

std::size_t RoundUp(std::size_t n, std::size_t unit)
{
    return RoundDown(n + unit - 1, unit);
}

struct HugePageRegion {
    std::size_t Size = 0;
    std::size_t Used = 0;
    // The free runs by their offset: their lengths, no two runs adjacent.
    std::map<std::size_t, std::size_t> Free;
    // Per huge page: whether no block covers it and it was kept for the
    // next block instead of going back to the system.
    std::vector<bool> Kept;
};

struct HugePagePool {
    std::mutex Lock;
    // By their first byte, in address order: blocks are taken from the
    // lowest free run that holds them, so that the blocks in use stay packed
    // on as few huge pages as they can.
    std::map<char*, HugePageRegion> Regions;
    std::size_t InUse = 0;
    std::size_t Mapped = 0;
    std::size_t Kept = 0;
};

HugePagePool& Pool()
{
    // Never destroyed: a thread's storage may give its blocks back after
    // the program's statics are gone.
    static auto* pool = new HugePagePool;
    return *pool;
}

// A region of size bytes on huge-page boundaries, huge pages asked for.
char* MapRegion(std::size_t size)
{
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<char*>(mapped);
    const std::size_t head = RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage) -
                             reinterpret_cast<std::uintptr_t>(start);
    if (head > 0)
        munmap(start, head);
    munmap(start + head + size, kHugePage - head);
    // Where the system has no huge pages the region works on small ones.
    madvise(start + head, size, MADV_HUGEPAGE);
    return start + head;
}

// Marks the huge pages from first to end - 1 of region kept or not.
void MarkKept(HugePagePool& pool, HugePageRegion& region, std::size_t first, std::size_t end, bool kept)
{
    for (std::size_t page = first; page < end; ++page)
        if (region.Kept[page] != kept) {
            region.Kept[page] = kept;
            if (kept)
                pool.Kept += kHugePage;
            else
                pool.Kept -= kHugePage;
        }
}

// Gives the kept huge pages back, from the highest address down, until no
// more than kHugePagesKeptFree are kept; then unmaps the regions that hold
// neither blocks nor kept pages.
void GiveBackKept(HugePagePool& pool)
{
    for (auto found = pool.Regions.rbegin(); found != pool.Regions.rend() && pool.Kept > kHugePagesKeptFree;
         ++found) {
        HugePageRegion& region = found->second;
        for (std::size_t page = region.Kept.size(); page-- > 0 && pool.Kept > kHugePagesKeptFree;)
            if (region.Kept[page]) {
                madvise(found->first + page * kHugePage, kHugePage, MADV_DONTNEED);
                MarkKept(pool, region, page, page + 1, false);
            }
    }
    for (auto found = pool.Regions.begin(); found != pool.Regions.end();) {
        const HugePageRegion& region = found->second;
        if (region.Used == 0 && std::find(region.Kept.begin(), region.Kept.end(), true) == region.Kept.end()) {
            munmap(found->first, region.Size);
            pool.Mapped -= region.Size;
            found = pool.Regions.erase(found);
        } else {
            ++found;
        }
    }
}

// Takes size bytes from the lowest free run of region that holds them, at
// its offset; the region's size when none does.
std::size_t TakeFrom(HugePagePool& pool, HugePageRegion& region, std::size_t size)
{
    for (auto run = region.Free.begin(); run != region.Free.end(); ++run) {
        if (run->second < size)
            continue;
        const std::size_t at = run->first;
        const std::size_t left = run->second - size;
        region.Free.erase(run);
        if (left > 0)
            region.Free.emplace(at + size, left);
        region.Used += size;
        pool.InUse += size;
        MarkKept(pool, region, at / kHugePage, RoundUp(at + size, kHugePage) / kHugePage, false);
        return at;
    }
    return region.Size;
}

}  // namespace

void* TakeHugePageBlock(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const std::size_t size = WholePages(bytes);
    HugePagePool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    for (auto& [base, region] : pool.Regions)
        if (const std::size_t at = TakeFrom(pool, region, size); at < region.Size)
            return base + at;
    const std::size_t regionSize = std::max(kRegionBytes, RoundUp(size, kHugePage));
    char* base = MapRegion(regionSize);
    if (!base)
        return nullptr;
    HugePageRegion& region = pool.Regions[base];
    region.Size = regionSize;
    region.Free.emplace(0, regionSize);
    region.Kept.assign(regionSize / kHugePage, false);
    pool.Mapped += regionSize;
    TakeFrom(pool, region, size);
    return base;
}

void GiveHugePageBlock(void* block, std::size_t bytes)
{
    if (!block || !bytes)
        return;
    const std::size_t size = WholePages(bytes);
    auto* start = static_cast<char*>(block);
    HugePagePool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    auto found = pool.Regions.upper_bound(start);
    if (found == pool.Regions.begin())
        return;
    --found;
    HugePageRegion& region = found->second;
    const std::size_t at = static_cast<std::size_t>(start - found->first);
    if (at + size > region.Size)
        return;
    region.Used -= size;
    pool.InUse -= size;
    // The run the block joins, merged with its neighbours.
    std::size_t runStart = at;
    std::size_t runEnd = at + size;
    auto next = region.Free.lower_bound(at);
    if (next != region.Free.end() && next->first == runEnd) {
        runEnd += next->second;
        next = region.Free.erase(next);
    }
    if (next != region.Free.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == runStart) {
            runStart = previous->first;
            region.Free.erase(previous);
        }
    }
    region.Free.emplace(runStart, runEnd - runStart);
    // The huge pages under the block that no block covers any more: kept
    // for the next blocks (a recomputation takes as much again at once), as
    // far as the bound on kept pages allows.
    const std::size_t from = std::max(RoundDown(at, kHugePage), RoundUp(runStart, kHugePage));
    const std::size_t to = std::min(RoundUp(at + size, kHugePage), RoundDown(runEnd, kHugePage));
    if (to > from)
        MarkKept(pool, region, from / kHugePage, to / kHugePage, true);
    GiveBackKept(pool);
}

std::size_t HugePageBlocksInUse()
{
    HugePagePool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    return pool.InUse;
}

std::size_t HugePageRegionsMapped()
{
    HugePagePool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    return pool.Mapped;
}
