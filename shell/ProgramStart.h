// The process-wide start of WQClient before the application object's own
// start-up: the browser engine's page-command scheme, the user interface and
// the windows of the other folders installed into the shell. main() and the
// scenario tests of the assembled program start the same way.
#pragma once

// Runs once per process; a later call does nothing.
void PrepareProgram(int& argc, char** argv);
