// How the program ends and how it starts itself again. Without an updater,
// logging out starts a new instance of the program in place of the updater.
// Tests put their own hooks in place so that their process goes on.
#pragma once

#include <functional>

struct ProgramExitHooks {
    // Ends the program with the code. By default the message loop (every
    // loop that runs) ends, and main() closes the program down in order and
    // returns the code: the centre, the web views, then the application
    // object, before any static object goes.
    std::function<void(int code)> Exit;
    // Starts the program again with its own command line; true when the
    // new instance started (by default a new process of the running file).
    std::function<bool()> Restart;
};

ProgramExitHooks& GetProgramExitHooks();
void ExitProgram(int code);
bool RestartProgram();
