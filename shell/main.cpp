// WQClient's entry: the user interface, the application object's start-up
// and the message loop.
#include "platform/ui/UiApp.h"
#include "shell/WQClientApp.h"

namespace {
CWQClientApp theApp;
}

int main(int argc, char** argv)
{
    UiInitialize(argc, argv);
    if (!theApp.InitInstance())
        return theApp.ExitInstance();
    return UiRunMessageLoop();
}
