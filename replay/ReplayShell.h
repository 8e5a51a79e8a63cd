// The replay and account windows reach the program through the installed
// IReplayShell and IWebBaseUrl. Until they are installed (and in tests that
// install none) a default answers with neutral values.
#pragma once

#include "include/IReplayShell.h"
#include "platform/base/CString.h"

// The installed implementation, else the default; never null.
IReplayShell* GetReplayShell();
// The web service's base address (IWebBaseUrl); empty while none is installed.
CString WebBaseUrl();
