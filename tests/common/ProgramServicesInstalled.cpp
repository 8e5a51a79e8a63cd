// A test program whose windows read the program's services links this file
// (and wqclient_program): the program's own installation runs before the
// first test. A test puts its stand-ins in the slots it fakes for its time.
#include "shell/ProgramServices.h"

namespace {

[[maybe_unused]] const bool g_installed = [] {
    InstallProgramServices();
    return true;
}();

}  // namespace
