// A test program of the shell links this file (through wq_services_shell,
// with wqclient_program): the program's own installation runs before the
// first test. A test puts its stand-ins in the slots it fakes for its time.
#include "shell/ProgramServices.h"

namespace {

[[maybe_unused]] const bool g_installed = [] {
    InstallProgramServices();
    return true;
}();

}  // namespace
