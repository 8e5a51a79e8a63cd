// The replay and account windows reach the program through the installed
// IReplayShell and IWebBaseUrl; both are required: a window that asks for
// one while none is installed ends the process, naming it.
#pragma once

#include "include/IReplayShell.h"
#include "platform/base/CString.h"

// The installed implementation; never null.
IReplayShell* GetReplayShell();
// The web service's base address (IWebBaseUrl).
CString WebBaseUrl();
