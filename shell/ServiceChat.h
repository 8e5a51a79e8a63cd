// The customer-service chat of the main view's side bar, shown in the shared
// web dialog titled "在线客服".
#pragma once

#include "platform/base/CString.h"

// The customer-service chat address: [IP] serviceurl of
// "\config\login.ini", else the web platform's own service page.
CString GetServiceChatUrl();
