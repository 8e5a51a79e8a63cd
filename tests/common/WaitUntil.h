// Waits on a condition from a test thread that runs no event loop.
#pragma once

#include <chrono>
#include <thread>

// Waits until done() holds, for at most timeoutMs; the result of done().
template <class Done>
bool WaitUntil(Done done, int timeoutMs = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
