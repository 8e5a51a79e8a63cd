// The menu-button icons of the user centre.
#pragma once

#include "platform/base/WinTypes.h"

constexpr UINT IDB_UC_PROFILE = 325;
constexpr UINT IDB_UC_ORDERS = 326;
constexpr UINT IDB_UC_ACCOUNTS = 327;

void EnsureUserCenterResources();
