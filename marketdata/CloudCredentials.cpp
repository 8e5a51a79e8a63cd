/*
 * Reads an expiration text strictly as UTC seconds since 1970, returning 0 for any text off the
 * expected form.
 */
#include "marketdata/CloudCredentials.h"

#include <cstdio>
#include <ctime>

std::int64_t CredentialExpirationTime(const CString& expiration)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    const char* text = expiration.GetString();
    // %n counts the characters read: 19 means every field had full width, so "2018-9-03T03:00:00"
    // (18) is refused.
    if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19)
        return 0;
    const char* rest = text + used;
    // A fraction's digits are skipped, so sub-second precision is dropped.
    if (*rest == '.') {
        ++rest;
        while (*rest >= '0' && *rest <= '9')
            ++rest;
    }
    if (rest[0] != 'Z' || rest[1] != '\0')
        return 0;
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return 0;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm takes the fields as UTC, not local time.
    return static_cast<std::int64_t>(timegm(&tm));
}
