/*
 * Maps a speed index to its multiple of real time, clamped to 0 through 10, and builds its
 * caption.
 */
#include "replay/ReplaySpeedTable.h"

int ReplaySpeedTable(int index)
{
    static const int kMultiples[kReplaySpeedCount] = {0, 1, 5, 15, 30, 60, 120, 180, 300, 600, 900};
    if (index < 0)
        return kMultiples[0];
    if (index >= kReplaySpeedCount)
        return kMultiples[kReplaySpeedCount - 1];
    return kMultiples[index];
}

CString ReplaySpeedCaption(int index)
{
    if (index == 1)
        return "常速";
    CString text;
    // Index 3 gives "倍速 15X"; index 0 gives "倍速 0X".
    text.Format("倍速 %dX", ReplaySpeedTable(index));
    return text;
}
