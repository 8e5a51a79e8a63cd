// The operator's web pages under "/kvo/nuvora/": one small page application
// whose views follow the address fragment (register, ranking list, bill market,
// member pages, account management, password reset). Pages talk to the client
// through "wqprotocol://" page commands and name themselves by their titles.
#pragma once

#include <httplib.h>

#include "SimWorld.h"

namespace wqsim {

class WebPages {
public:
    static void Register(httplib::Server& server, SimWorld& world);
    static const char* Application();  // the page's HTML
    static const char* Terms();
};

}  // namespace wqsim
