// Web-service requests of the account page, albums, trade notes and the bill
// market, plus the small requests the web pages make (register, reset password,
// bind an account, lists).
#pragma once

#include <httplib.h>

#include "SimWorld.h"

namespace wqsim {

class AccountRoutes {
public:
    static void Register(httplib::Server& server, SimWorld& world);
};

}  // namespace wqsim
