// The program folder and creation of folder paths. Paths of the system are the
// program folder plus a relative path that begins with a backslash.
#pragma once

#include "platform/base/CString.h"

// The folder of the running executable, without a trailing separator; the
// same in every deliverable.
CString GetModuleDir();

// Creates every missing folder along path; failures are ignored.
void CreateDirectoryPath(const CString& path);
