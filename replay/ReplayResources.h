// The dialog templates of the replay and account windows.
#pragma once

#include "platform/base/WinTypes.h"

constexpr UINT IDD_TIME_CENTER = 316;
constexpr UINT IDD_BIAOZHU = 333;
constexpr UINT IDD_GJ_FILTER = 337;
constexpr UINT IDD_BACKPLAY_BUFFING = 339;

// Registers the templates once; every dialog here calls it before it is created.
void EnsureReplayResources();
