/*
 * Copies fields out of parsed web-service JSON replies, reading each one through JsonMember and
 * JsonText.
 */
#include "marketdata/SessionReplies.h"

#include "marketdata/WebReply.h"

void ReadUserInfo(const Json::Value& info, DC_LoginInfo& user)
{
    // Three nested members are walked; the user's fields sit in the innermost "data".
    const Json::Value& data = JsonMember(JsonMember(JsonMember(info, "data"), "userinfo"), "data");
    user.Token = JsonText(JsonMember(data, "nuvoratoken"));
    user.HeaderPicPath = JsonText(JsonMember(data, "headerpicpath"));
    user.ServerAccount = JsonText(JsonMember(data, "account"));
    user.UserId = JsonText(JsonMember(data, "id"));
}

bool ReadCredentials(const Json::Value& root, CloudCredentials& out)
{
    const Json::Value& data = JsonMember(root, "data");
    // Filled into a local first, so out stays unchanged when the key id or the secret is empty.
    CloudCredentials c;
    c.AccessKeyId = JsonText(JsonMember(data, "accesskeyid")).c_str();
    c.AccessKeySecret = JsonText(JsonMember(data, "accesskeysecret")).c_str();
    c.SecurityToken = JsonText(JsonMember(data, "securitytoken")).c_str();
    c.Expiration = JsonText(JsonMember(data, "expiration")).c_str();
    if (c.AccessKeyId.IsEmpty() || c.AccessKeySecret.IsEmpty())
        return false;
    out = std::move(c);
    return true;
}
