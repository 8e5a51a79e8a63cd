// Private-profile (INI) files with the system's semantics, on GBK paths.
//  - Sections and keys match without regard to ASCII case; the first section
//    of a name is the one read and written.
//  - Values are trimmed of surrounding blanks; a value wrapped in double
//    quotes is returned without them.
//  - Writing creates the file, replaces the key's line in place and keeps every
//    other line and comment; a new key goes at the end of its section, a new
//    section at the end of the file. A null value deletes the key, a null key
//    deletes the whole section. The file is replaced atomically.
//  - All calls share one process-wide lock, so threads may read and write
//    the same file.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Copies the value (or the default, with trailing blanks removed) into buffer,
// truncating to size - 1 characters, and returns the copied length. A null
// section lists the section names, a null key the key names of the section,
// each NUL-terminated with a second NUL at the end.
WQBASE_API DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                         char* buffer, DWORD size, const char* gbkPath);
// Convenience form without a length limit.
WQBASE_API CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                           const char* gbkPath);
// The value's leading decimal number (optional sign, blanks skipped); a value
// that does not start with a number gives 0, a missing key the default.
WQBASE_API UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* gbkPath);
WQBASE_API BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                                          const char* gbkPath);
