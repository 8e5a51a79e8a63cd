// The process-wide default contract: empty (no breed) at start, set by the
// chart panes whenever they take a contract with a breed and by the frame
// layout's load; read when a pane is built or has no contract. The frame
// layout stores its key.
#pragma once

#include "include/DC_Records.h"

DC_Contract& GlobalDefaultContract();
