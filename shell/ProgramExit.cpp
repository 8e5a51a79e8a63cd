#include "shell/ProgramExit.h"

#include "platform/base/Process.h"

#include <cstdlib>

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
        std::exit(code);
}

bool RestartProgram()
{
    if (const auto& restart = GetProgramExitHooks().Restart)
        return restart();
    return StartThisProgramAgain();
}
