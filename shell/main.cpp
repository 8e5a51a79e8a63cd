// WQClient's entry: the process-wide start, the application object's
// start-up and the message loop.
#include "platform/ui/UiApp.h"
#include "shell/ProgramStart.h"
#include "shell/WQClientApp.h"

namespace {
CWQClientApp theApp;
}

int main(int argc, char** argv)
{
    PrepareProgram(argc, argv);
    if (!theApp.InitInstance())
        return theApp.ExitInstance();
    return UiRunMessageLoop();
}
