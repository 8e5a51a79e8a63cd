// The replay and account windows reach the program through the installed
// IReplayShell. Until one is installed (and in tests that install none) a
// default answers with the kit's message box, the installed web address and
// neutral values for the windows it does not have.
#pragma once

#include "include/IReplayShell.h"

// The installed implementation, else the default; never null.
IReplayShell* GetReplayShell();
