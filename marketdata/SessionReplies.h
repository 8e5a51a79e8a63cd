// Reading the web service's replies about the user: the user information that
// follows a login and the storage credentials.
#pragma once

#include <json/json.h>

#include "include/DC_Records.h"
#include "marketdata/CloudCredentials.h"

// The token, avatar address, account and id of "data.userinfo.data"; fields
// the reply lacks become empty.
void ReadUserInfo(const Json::Value& info, DC_LoginInfo& user);
// The credentials of "data"; false (out untouched) without a key id or secret.
bool ReadCredentials(const Json::Value& root, CloudCredentials& out);
