// During market replay a contract month is shown under the month code it had
// at the replay date, so that the list reads as it did on that day.
#pragma once

#include "include/DC_Records.h"

// Rewrites Name and Code of the contract in place; Month, Key and every other
// field keep their values, so the record still names the same data series.
// The code keeps its own form: a blank between breed and month only where
// the contract's code had one.
// Unchanged outside replay (server and local clocks in the same month).
void RedateContract(DC_Contract& contract);
