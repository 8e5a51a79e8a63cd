// A service that a lower floor of the program uses and a higher floor
// provides: the higher floor installs its implementation at start, the lower
// one reads it through the interface alone. Each interface has one slot per
// deliverable that links its users (the program, or a test program).
#pragma once

#include <atomic>

template <class Service>
class InstalledService {
public:
    // The installed implementation; null when none is installed.
    static Service* Get() { return Slot().load(std::memory_order_acquire); }
    // Installs an implementation; null removes it.
    static void Install(Service* service) { Slot().store(service, std::memory_order_release); }

private:
    static std::atomic<Service*>& Slot()
    {
        static std::atomic<Service*> slot{nullptr};
        return slot;
    }
};
