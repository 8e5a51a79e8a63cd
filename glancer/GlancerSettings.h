// What every panel of the process shares: the style record and the two
// ladder switches. All panels live on the user-interface thread, so no lock.
#pragma once

#include "include/IGlancer.h"

GlancerStyle& GetGlancerStyle();
// The defaults a new painter writes; the title font keeps every member but
// its height, width, weight, underline and face.
void ResetGlancerStyle();

bool GetDepthBarSwitch();
void SetDepthBarSwitch(bool on);
bool GetCumulativeDepthSwitch();
void SetCumulativeDepthSwitch(bool on);
