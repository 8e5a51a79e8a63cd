// The single-instance guard and the hand-over to the outside updater
// program, which replaces and restarts the client.
#pragma once

#include "platform/base/CString.h"

constexpr const char* kSingleInstanceName = "WQ4_QUOTE_CLIENT";

// Takes the single-instance lock of the name; false when another instance
// holds it (the handle is then closed again).
bool AcquireSingleInstance(const char* name = kSingleInstanceName);
// Lets go of the lock so that a restarted client can take it.
void ReleaseSingleInstance();
bool HoldsSingleInstance();

// Copies "\update\update.exe" over "\update.exe" (a failed copy is ignored),
// optionally releases the single-instance lock, starts "\update.exe" without
// arguments and ends the process with exit(0) when it started or, with
// exitAlways, in any case. Returns only when the process goes on.
void HandOffToUpdater(bool releaseMutex, bool exitAlways);
// The starting part alone: true when the updater started.
bool StartUpdater(bool releaseMutex);

// A new GUID as 36 characters (groups of 8, 4, 4, 4 and 12 upper-case hex
// digits joined by hyphens); empty when none could be made.
CString CreateGuidString();
