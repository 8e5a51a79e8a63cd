// The process-wide default contract: empty (no breed) at start, set by the
// chart panes whenever they take a contract with a breed and by the frame
// layout's load; read when a pane is built or has no contract.
#pragma once

#include "include/DC_Records.h"

DC_Contract& GlobalDefaultContract();
// Lets the program keep the record in its own storage (the frame layout
// stores it); null goes back to the built-in record.
void SetGlobalDefaultContractStorage(DC_Contract* storage);
