/*
 * Keeps one process-wide dialog hook in a function-local static; running returns false while no
 * hook is set.
 */
#include "widgets/CustomPeriodDialog.h"

namespace {
CustomPeriodDialogRunner& Runner()
{
    static CustomPeriodDialogRunner runner;
    return runner;
}
}  // namespace

void SetCustomPeriodDialogRunner(CustomPeriodDialogRunner runner)
{
    Runner() = std::move(runner);
}

bool RunCustomPeriodDialog(std::vector<PeriodPair>& periods)
{
    return Runner() ? Runner()(periods) : false;
}
