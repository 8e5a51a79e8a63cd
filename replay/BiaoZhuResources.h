// The pictures and the tip template of the annotation rows and editor.
#pragma once

#include "platform/base/WinTypes.h"

constexpr UINT IDB_BZ_VOICE_BUTTON = 331;  // 26 x 24, two frames: idle, lit
constexpr UINT IDB_BZ_DELETE = 332;        // 24 x 24, two frames: normal, hovered
constexpr UINT IDB_BZ_SPEAKER = 333;       // 16 x 16, three frames of sound waves
constexpr UINT IDD_BIAOZHU_TIP = 341;

// Registers them once; the rows, the editor and the tip call it first.
void EnsureBiaoZhuResources();
