#include "shell/ProgramStart.h"

#include "platform/ui/UiApp.h"
#include "shell/ProgramServices.h"

void PrepareProgram(int& argc, char** argv)
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The browser library is not loaded here: it comes with the first web
    // view (platform/web/PagelensLibrary.h), and the engine with it.
    UiInitialize(argc, argv);
    InstallProgramServices();
}
