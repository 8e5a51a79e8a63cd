// Storage for large buffers that live for a while and then go (a replayed
// day's quotes): taken from the system on their own pages and given back to
// it the moment they are freed. The heap would keep such blocks in the arena
// of whichever thread allocated them, resident, long after they were freed.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

// Blocks from this size on get pages of their own; smaller ones come from the heap.
inline constexpr std::size_t kMappedFromBytes = 256 * 1024;

// Fresh zeroed pages for bytes (rounded up to whole pages); null when the
// system has none.
WQBASE_API void* MapPages(std::size_t bytes);
// Gives the pages of MapPages(bytes) back; null does nothing.
WQBASE_API void UnmapPages(void* pages, std::size_t bytes);
// Bytes of the pages mapped by MapPages and not given back yet, process-wide.
WQBASE_API std::size_t MappedPagesInUse();

// An allocator for standard containers over a source of large blocks: blocks
// of kMappedFromBytes or more come from Source::Take and go back through
// Source::Give; smaller ones come from the heap. Source::kDefaultInit says how
// a container makes elements without a value: default-initialised (a resize
// leaves them as they come) or value-initialised as by the standard allocator.
template <class T, class Source>
struct LargeBlockAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    using value_type = T;

    LargeBlockAllocator() noexcept = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U, Source>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedFromBytes)
            return static_cast<T*>(::operator new(bytes));
        void* block = Source::Take(bytes);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedFromBytes)
            ::operator delete(p);
        else
            Source::Give(p, bytes);
    }

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        if constexpr (Source::kDefaultInit)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U();
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U, Source>&) const noexcept
    {
        return true;
    }
};

// Large blocks as mapped pages, unmapped when the container frees them.
// Elements a container makes without a value are default-initialised: a
// resize of bytes leaves them as they come (zero on fresh pages) instead of
// writing every page of a buffer that is about to be filled, or never will be.
struct MappedPageSource {
    static constexpr bool kDefaultInit = true;
    static void* Take(std::size_t bytes) { return MapPages(bytes); }
    static void Give(void* pages, std::size_t bytes) { UnmapPages(pages, bytes); }
};
template <class T>
using MappedAllocator = LargeBlockAllocator<T, MappedPageSource>;

// A vector whose storage, once large, is pages of its own: for buffers that a
// worker thread fills and another thread (or a later moment) frees.
template <class T>
using MappedVector = std::vector<T, MappedAllocator<T>>;

// Large blocks that are written through soon after they are taken (an
// indicator's columns, a calculation's intermediate series), carved from
// regions aligned to the system's huge pages (2 MB) that the system is asked
// to back with them: the first write to such a block faults once per 2 MB
// instead of once per 4 KB page, which is most of what writing fresh memory
// costs here. Blocks are whole 4 KB pages; their bytes are as the last owner
// left them (zero on pages never used). Huge pages that no block covers any
// more are kept for the next blocks, up to kHugePagesKeptFree bytes of them
// (the highest ones go back to the system first); a region goes back when it
// holds neither blocks nor kept pages. Any thread may take or give back a
// block.
inline constexpr std::size_t kHugePagesKeptFree = std::size_t{8} << 20;
WQBASE_API void* TakeHugePageBlock(std::size_t bytes);
// Gives back the block of TakeHugePageBlock(bytes); null does nothing.
WQBASE_API void GiveHugePageBlock(void* block, std::size_t bytes);
// Bytes of the blocks taken and not given back yet, and of the regions they
// are carved from, process-wide.
WQBASE_API std::size_t HugePageBlocksInUse();
WQBASE_API std::size_t HugePageRegionsMapped();

// Large blocks from TakeHugePageBlock. Elements are made as by the standard
// allocator (a resize writes zeros): a block may hold a former owner's bytes.
struct HugePageSource {
    static constexpr bool kDefaultInit = false;
    static void* Take(std::size_t bytes) { return TakeHugePageBlock(bytes); }
    static void Give(void* block, std::size_t bytes) { GiveHugePageBlock(block, bytes); }
};
template <class T>
using HugePageAllocator = LargeBlockAllocator<T, HugePageSource>;

// A vector whose storage, once large, is carved from huge-page regions.
template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;
