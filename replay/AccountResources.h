// The built-in pictures of the account page.
#pragma once

#include "platform/base/WinTypes.h"

// Five 20 x 20 images, white transparent: checked box, unchecked box, box
// of all rows checked, box of not all rows checked, annotation mark.
constexpr UINT IDB_ACCOUNT_TABLE_IMAGES = 328;
// The picture of the page without accounts.
constexpr UINT IDB_ACCOUNT_EMPTY = 324;

void EnsureAccountResources();
