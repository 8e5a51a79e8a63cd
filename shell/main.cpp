// WQClient's entry: the process-wide start, the application object's
// start-up, the message loop and the orderly end.
#include <malloc.h>

#include "platform/ui/UiApp.h"
#include "shell/ProgramStart.h"
#include "shell/WQClientApp.h"

namespace {
CWQClientApp theApp;
}

int main(int argc, char** argv)
{
    // Two heap arenas, before any thread starts: the loader, download and
    // quote threads would each keep an arena of their own, resident with
    // what they once freed (measured by bench_memory: the replay's peak
    // about 15 MB lower, the same speed).
    mallopt(M_ARENA_MAX, 2);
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
