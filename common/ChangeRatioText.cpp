/*
 * Formats a change ratio with two decimals and turns any value that rounds to zero, such as
 * -0.004, into an unsigned "0.00%".
 */
#include "common/ChangeRatioText.h"

#include <cmath>

bool ChangeRatioRoundsToZero(double percent)
{
    CString text;
    text.Format("%.2f", std::fabs(percent));
    return text == "0.00";
}

CString ChangeRatioText(double percent)
{
    if (ChangeRatioRoundsToZero(percent))
        return "0.00%";
    CString text;
    text.Format("%.2f%%", percent);
    return text;
}
