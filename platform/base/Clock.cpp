#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace {

// The hooks are read on every call from any thread; the flag keeps the real
// clock path free of the lock.
struct Sources {
    std::mutex lock;
    std::atomic<bool> tickSet{false};
    std::atomic<bool> timeSet{false};
    std::function<DWORD()> tick;
    std::function<LONGLONG()> time;
};

Sources& TheSources()
{
    static Sources sources;
    return sources;
}

}  // namespace

DWORD GetTickCount()
{
    Sources& s = TheSources();
    if (s.tickSet.load(std::memory_order_acquire)) {
        std::function<DWORD()> source;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            source = s.tick;
        }
        if (source)   // called outside the lock: a source may read the clocks itself
            return source();
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms.count()));
}

LONGLONG GetLocalTime64()
{
    Sources& s = TheSources();
    if (s.timeSet.load(std::memory_order_acquire)) {
        std::function<LONGLONG()> source;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            source = s.time;
        }
        if (source)   // called outside the lock: a source may read the clocks itself
            return source();
    }
    return static_cast<LONGLONG>(std::time(nullptr));
}

void SetTickCountSource(std::function<DWORD()> source)
{
    Sources& s = TheSources();
    std::lock_guard<std::mutex> guard(s.lock);
    s.tick = std::move(source);
    s.tickSet.store(static_cast<bool>(s.tick), std::memory_order_release);
}

void ResetTickCountSource()
{
    SetTickCountSource(nullptr);
}

void SetLocalTimeSource(std::function<LONGLONG()> source)
{
    Sources& s = TheSources();
    std::lock_guard<std::mutex> guard(s.lock);
    s.time = std::move(source);
    s.timeSet.store(static_cast<bool>(s.time), std::memory_order_release);
}

void ResetLocalTimeSource()
{
    SetLocalTimeSource(nullptr);
}
