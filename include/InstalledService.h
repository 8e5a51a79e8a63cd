// A service that a lower floor of the program uses and a higher floor
// provides. Every interface names itself (kServiceName). The program installs
// all of them in one place at start, InstallProgramServices
// (shell/ProgramServices.h), which calls each floor's own installation; the
// shell's test programs call it as well, and a lower floor's test programs
// call that floor's installation with stand-ins for the floors above
// (tests/common). A test may put its own stand-in in a slot for its time.
//
// A window that cannot work without a service reads it with Required(): a
// missing one ends the process with "service <name> is not installed"
// rather than leaving the window blank or silent. Get() reads a service that
// its interface's comment calls optional; it is null while none is installed.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void ServiceNotInstalled(const char* name)
{
    std::fprintf(stderr, "service %s is not installed\n", name);
    std::fflush(stderr);
    std::abort();
}

template <class Service>
class InstalledService {
public:
    // The installed implementation; null when none is installed.
    static Service* Get() { return Slot().load(std::memory_order_acquire); }
    // The installed implementation of a service the caller cannot do
    // without; the process ends, naming the service, when there is none.
    static Service& Required()
    {
        Service* service = Get();
        if (!service)
            ServiceNotInstalled(Service::kServiceName);
        return *service;
    }
    // Installs an implementation; null removes it.
    static void Install(Service* service) { Slot().store(service, std::memory_order_release); }

private:
    static std::atomic<Service*>& Slot()
    {
        static std::atomic<Service*> slot{nullptr};
        return slot;
    }
};
