// The addresses and parameters of the web service's requests.
#pragma once

#include <string>

#include "include/DC_Records.h"
#include "platform/base/CString.h"

namespace webpath {
constexpr const char* kServiceAddress = "/kvo/app/appVersionAction!serviceAddress.action";
constexpr const char* kLogin = "/kvo/data/sysLogin!login.action?";
constexpr const char* kHello = "/kvo/data/xuser!hello.action?device=pc";
constexpr const char* kUserInfo = "/kvo/data/xuser!queryLogin.action";
constexpr const char* kBreedList = "/kvo/data/market!breadList.action";
constexpr const char* kSendSms = "/kvo/data/market!sendSMS.action";
constexpr const char* kWriteAuthorize = "/kvo/data/market!pcWriteAuthorize.action";
constexpr const char* kReadAuthorize = "/kvo/data/market!pcReadAuthorize.action";
constexpr const char* kHistoryAuthorize = "/kvo/data/market!readAuthorize.action";
}  // namespace webpath

// "http://" + the resolved web address ("webip" of [IP] in "\config\login.ini"),
// or the configured default while none (or no valid one) is stored.
CString GetWebBaseUrl();
// Stores a resolved web address for GetWebBaseUrl; false (nothing stored) when
// it is not a host with an optional port.
bool StoreWebAddress(const CString& address);
// The fixed address of the service-address request.
CString ServiceAddressUrl();

// Percent-encoding of a whole query text: letters, digits and "-?=.&~" stay,
// a blank becomes '+', every other byte %XX. With convert the ANSI text is
// first turned into UTF-8.
std::string UrlEncode(std::string text, bool convert);
// The same for one parameter value: '?', '=' and '&' are escaped as well, so
// that no value can end its parameter or add another.
std::string UrlEncodeValue(const std::string& text, bool convert);

// The password or SMS-code login query, every value encoded on its own.
CString BuildLoginQuery(DC_LoginInfo user);
// "type=7&token=" + the encoded token.
CString BuildTokenLoginQuery(const std::string& token);

// A host name or IPv4 address with an optional port: no scheme, path, blank
// or anything else that could change where a request goes.
bool IsHostWithPort(const CString& text);
// An absolute http or https address without blanks or control characters.
bool IsWebAddress(const CString& text);

// The account reduced to a name that stays inside its folder: separators,
// control characters and characters that file systems refuse become '_',
// and leading dots are dropped. Empty when nothing usable is left.
CString SafeFileName(const CString& name);
// "\user\logo\" + the safe account name + ".png" below the program folder;
// empty when the account gives no safe name.
CString AvatarPath(const CString& account);

// MD5 of t followed by the signing text, 32 lower-case hexadecimal digits.
std::string SmsSignature(const std::string& t, const std::string& signingText);
