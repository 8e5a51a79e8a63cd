// Private window messages between a chart control, its task runner, its
// indicator strip and the drawing-tool palette.
#pragma once

#include "platform/base/WinTypes.h"
#include "widgets/ShellMessages.h"

// Posted by a chart control to itself: bars (and maybe indicators) are ready.
constexpr UINT UM_CHART_DATA_READY = 1008;
// Posted by a task runner to its chart control: word parameter 1006 after a
// formula's first result, 1007 after a later one; long parameter the formula.
// The control also sends it to itself with 1004 (reload) and 1005 (remove).
constexpr UINT UM_FORMULA_TASK = 1103;
constexpr WPARAM FORMULA_TASK_RELOAD = 1004;
constexpr WPARAM FORMULA_TASK_REMOVE = 1005;
constexpr WPARAM FORMULA_TASK_FIRST = 1006;
constexpr WPARAM FORMULA_TASK_AGAIN = 1007;
// Posted by the indicator strip to its chart control.
constexpr UINT UM_TARGET_SELECTED = 2511;
// Posted by a chart control to itself from a data-centre thread: the centre
// reset its data (word parameter the kind of reset).
constexpr UINT UM_HISDATA_RESET = 4051;
// Posted by the drawing-tool palette to its target chart window.
constexpr UINT UM_DRAW_TOOL = 3765;
