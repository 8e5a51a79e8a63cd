#include "platform/base/MappedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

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
