// Files of the program folder that could not be read as a whole. The reader
// goes on with what it could read (or its defaults); the damaged file is kept
// beside the original as "<name>.bad", so that the next save, which rewrites
// the original, loses nothing that could still be recovered by hand.
#pragma once

#include "platform/base/CString.h"

// The name of the kept copy of a file.
CString DamagedCopyPath(const CString& path);
// Copies the file to DamagedCopyPath (replacing an older copy) and logs it.
// False when there is no such file or the copy failed.
bool KeepDamagedFile(const CString& path);
