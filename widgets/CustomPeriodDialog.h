// The custom-period dialog belongs to the quote windows; the period chooser
// reaches it through this hook, which the quote windows install at start.
#pragma once

#include "widgets/PeriodListIni.h"

#include <functional>

// Edits the list in place; true when the user confirmed.
using CustomPeriodDialogRunner = std::function<bool(std::vector<PeriodPair>& periods)>;

void SetCustomPeriodDialogRunner(CustomPeriodDialogRunner runner);
// False (list untouched) while no dialog is installed.
bool RunCustomPeriodDialog(std::vector<PeriodPair>& periods);
