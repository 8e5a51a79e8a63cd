// Process-level services in the system's shape: a named lock that only one
// holder at a time can own (the single-instance guard), starting another
// program, and the process's own command line.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

struct NamedMutex__;
using HNAMEDMUTEX = NamedMutex__*;

// Creates the named lock and takes it. A lock of that name held by any
// process (this one included) leaves it to that holder: the handle is still
// returned and *alreadyExists is set, as the system reported
// ERROR_ALREADY_EXISTS. Null only when the lock file cannot be made.
WQBASE_API HNAMEDMUTEX CreateNamedMutex(const char* name, bool* alreadyExists);
// Lets go of the lock (when held) and frees the handle; null does nothing.
WQBASE_API void CloseNamedMutex(HNAMEDMUTEX mutex);

// Starts the program at the GBK path (no arguments) and does not wait for it.
// Above 31 when it started; ERROR_FILE_NOT_FOUND (2) when the file is missing
// or cannot be run, as the system's call answered.
WQBASE_API UINT WinExec(const char* gbkProgramPath, UINT showCommand);

// Starts a new process of the running program file with this process's own
// arguments (plus the extra one, when given and not among them) and
// environment, and does not wait for it; true when it started.
WQBASE_API bool StartThisProgramAgain(const char* extraArgument = nullptr);

// The whole command line of this process: the program path and every
// argument, separated by blanks.
WQBASE_API CString GetCommandLineA();
// Gives the pages of freed memory back to the system, which the allocator
// would otherwise keep for later requests: after a large working set (a
// closed replay, a replayed day's loads) was freed. It walks the heaps of
// every thread (milliseconds): not for the window thread's every message.
WQBASE_API void ReturnFreeMemory();
