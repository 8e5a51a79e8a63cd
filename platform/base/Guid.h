// GUIDs: random version-4 identifiers and their text forms (upper case).
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <algorithm>

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};

inline bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

// S_OK, or E_FAIL when the system's random source failed (guid then all zero).
WQBASE_API HRESULT CoCreateGuid(GUID* guid);
// A new GUID; all zero when the random source failed.
WQBASE_API GUID CreateGuid();

// "0123ABCD4567EF0189AB0123456789AB": 32 digits, no hyphens.
WQBASE_API CString GuidToHexString(const GUID& guid);
// "0123ABCD-4567-EF01-89AB-0123456789AB": 36 characters.
WQBASE_API CString GuidToString(const GUID& guid);
// "{0123ABCD-4567-EF01-89AB-0123456789AB}": 38 characters, the registry form.
WQBASE_API CString GuidToBracedString(const GUID& guid);
