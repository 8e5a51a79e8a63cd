// Hooks the web views into the main view: the ranking page (page kind 2)
// and the customer-service entry's pop-up web window.
#pragma once

#include "platform/base/CString.h"

// Page kind of the ranking page in the main view's page factory.
constexpr int kRankingPageKind = 2;

// The customer-service chat address: [IP] serviceurl of
// "\config\login.ini", else the web platform's own service page.
CString GetServiceChatUrl();

// Installs the ranking page and the service chat into GetMainViewLinks();
// page kinds other than the ranking page go on to what was installed before.
void InstallWebViewLinks();
