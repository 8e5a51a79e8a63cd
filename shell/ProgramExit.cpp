/*
 * Ending and restarting go through replaceable hooks. Without hooks, a quit message is posted, or
 * this program starts again with "noinvoke".
 */
#include "shell/ProgramExit.h"

#include "platform/base/Process.h"
#include "platform/ui/Messaging.h"

ProgramExitHooks& GetProgramExitHooks()
{
    static ProgramExitHooks hooks;
    return hooks;
}

void ExitProgram(int code)
{
    if (const auto& exit = GetProgramExitHooks().Exit)
        exit(code);
    else
        PostQuitMessage(code);
}

bool RestartProgram()
{
    if (const auto& restart = GetProgramExitHooks().Restart)
        return restart();
    // Started again as the updater would: without a second hand-over.
    return StartThisProgramAgain("noinvoke");
}
