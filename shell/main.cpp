// WQClient's entry: the process-wide start, the application object's
// start-up, the message loop and the orderly end.
#include "platform/ui/UiApp.h"
#include "shell/ProgramStart.h"
#include "shell/WQClientApp.h"

namespace {
CWQClientApp theApp;
}

int main(int argc, char** argv)
{
    PrepareProgram(argc, argv);
    int code = 0;
    if (theApp.InitInstance()) {
        code = UiRunMessageLoop();
        theApp.ExitInstance();
    } else {
        code = theApp.ExitInstance();
    }
    // The program ends here, not in the static objects' destructors: the web
    // engine stops with the application object, after its last page.
    UiShutdown();
    return code;
}
