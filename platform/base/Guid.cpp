/*
 * Fills GUIDs from the kernel's random source through getrandom, retrying interrupted calls and
 * partial reads, then stamps the version and variant bits. The text forms all build on the
 * hyphenated upper-case form from GuidToString.
 */
#include "platform/base/Guid.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace {

bool RandomBytes(BYTE* out, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::getrandom(out, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_INVALIDARG;
    BYTE bytes[16];
    // On failure the GUID is zeroed, so the caller gets zeros rather than partial random bytes.
    if (!RandomBytes(bytes, sizeof bytes)) {
        *guid = GUID{};
        return E_FAIL;
    }
    std::memcpy(&guid->Data1, bytes, 4);
    std::memcpy(&guid->Data2, bytes + 4, 2);
    std::memcpy(&guid->Data3, bytes + 6, 2);
    std::memcpy(guid->Data4, bytes + 8, 8);
    guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);      // version 4: random
    guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);    // the standard variant
    return S_OK;
}

GUID CreateGuid()
{
    GUID guid;
    CoCreateGuid(&guid);
    return guid;
}

CString GuidToString(const GUID& g)
{
    CString text;
    // The first two bytes of Data4 form the fourth group and the other six form the last.
    text.Format("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3, g.Data4[0],
                g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

CString GuidToHexString(const GUID& guid)
{
    CString text = GuidToString(guid);
    text.Remove('-');
    return text;
}

CString GuidToBracedString(const GUID& guid)
{
    return "{" + GuidToString(guid) + "}";
}
