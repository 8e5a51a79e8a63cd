/*
 * Keeps the single-instance lock as one named mutex handle and hands the process over to the
 * updater program, which is first copied from the update folder into the module folder. It also
 * turns a new GUID into a string.
 */
#include "shell/Updater.h"

#include "common/Paths.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Guid.h"
#include "platform/base/Process.h"
#include "platform/ui/WinUser.h"

#include <cstdlib>

namespace {
HNAMEDMUTEX g_instance = nullptr;
}

bool AcquireSingleInstance(const char* name)
{
    bool exists = false;
    // exists reports that the named mutex was already there, so another process holds the lock;
    // this handle is closed again and only the first process keeps one.
    HNAMEDMUTEX mutex = CreateNamedMutex(name, &exists);
    if (exists) {
        CloseNamedMutex(mutex);
        return false;
    }
    // Kept until ReleaseSingleInstance; HoldsSingleInstance only tests this handle.
    g_instance = mutex;
    return true;
}

void ReleaseSingleInstance()
{
    CloseNamedMutex(g_instance);
    g_instance = nullptr;
}

bool HoldsSingleInstance()
{
    return g_instance != nullptr;
}

bool StartUpdater(bool releaseMutex)
{
    const CString folder = GetModuleDir();
    // The false argument lets the copy replace an existing update.exe.
    CopyFile(folder + "\\update\\update.exe", folder + "\\update.exe", false);
    // Released before the updater starts so that the client it restarts can take the lock.
    if (releaseMutex)
        ReleaseSingleInstance();
    // Only a result above 31 counts as a start.
    return WinExec(folder + "\\update.exe", SW_SHOWNORMAL) > 31;
}

void HandOffToUpdater(bool releaseMutex, bool exitAlways)
{
    if (StartUpdater(releaseMutex) || exitAlways)
        std::exit(0);
}

CString CreateGuidString()
{
    GUID guid;
    if (CoCreateGuid(&guid) != S_OK)
        return CString();
    return GuidToString(guid);
}
