// The program's tick count moved on by hand while a test runs: waits and
// graces measured in ticks pass without waiting for them.
#pragma once

#include <atomic>
#include <chrono>

#include "platform/base/Clock.h"

class TickShift {
public:
    TickShift()
    {
        SetTickCountSource([this] {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            return static_cast<DWORD>(ms.count()) + m_offset.load();
        });
    }
    ~TickShift() { ResetTickCountSource(); }
    void Advance(DWORD ms) { m_offset += ms; }

private:
    std::atomic<DWORD> m_offset{0};
};
