// The program's one table of the main view's replay, account and web-view
// parts (include/MainViewLinks.h); installed for those windows at start.
#pragma once

#include "include/MainViewLinks.h"

MainViewLinks& GetMainViewLinks();
