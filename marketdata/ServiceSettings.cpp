/*
 * Loads the service settings from the ini file below the program folder, each key falling back to
 * its built-in default when it is absent or empty.
 */
#include "marketdata/ServiceSettings.h"

#include "common/Paths.h"
#include "platform/base/Profile.h"

namespace {

constexpr const char* kSection = "Services";

CString Read(const char* key, const char* fallback, const CString& path)
{
    CString value = GetPrivateProfileString(kSection, key, fallback, path);
    // An empty value counts as missing, so a key written with nothing after it still gets the
    // fallback.
    return value.IsEmpty() ? CString(fallback) : value;
}

DWORD ReadMs(const char* key, int fallback, const CString& path)
{
    int value = static_cast<int>(GetPrivateProfileInt(kSection, key, fallback, path));
    // Zero or negative values fall back too, so the timeouts read below are never 0 ms.
    return static_cast<DWORD>(value > 0 ? value : fallback);
}

}  // namespace

CString CServiceSettings::FilePath()
{
    return GetModuleDir() + "\\config\\services.ini";
}

CServiceSettings CServiceSettings::Load()
{
    const CString path = FilePath();
    CServiceSettings s;
    s.AddressResolver = Read("AddressResolver", "127.0.0.1:8080", path);
    s.WebAddress = Read("WebAddress", "127.0.0.1:8080", path);
    s.TimeService = Read("TimeService", "http://127.0.0.1:8082/", path);
    s.QuoteServer = Read("QuoteServer", "127.0.0.1", path);
    // Read directly rather than through ReadMs, so a port of 0 or less in the file is kept as it
    // is.
    s.QuotePort = static_cast<int>(GetPrivateProfileInt(kSection, "QuotePort", 8888, path));
    s.ObjectStore = Read("ObjectStore", "http://127.0.0.1:8081", path);
    s.SmsSigningText = Read("SmsSigningText", "nuvora-sms-sign-2018ab", path);
    s.ConnectTimeoutMs = ReadMs("ConnectTimeoutMs", 5000, path);
    s.RequestTimeoutMs = ReadMs("RequestTimeoutMs", 15000, path);
    return s;
}
