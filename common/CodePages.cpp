/*
 * Converts between UTF-8 and GBK text through the platform's code page routines; a null pointer
 * gives an empty result.
 */
#include "common/CodePages.h"

#include "platform/base/CodePage.h"

std::string Utf8ToAnsi(const char* utf8)
{
    if (!utf8)
        return std::string();
    return Utf8ToGbk(utf8);
}

CString AnsiToUtf8(const char* ansi)
{
    if (!ansi)
        return CString();
    return CString(GbkToUtf8(ansi));
}
