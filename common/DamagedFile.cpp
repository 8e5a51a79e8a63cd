/*
 * Copies a damaged file to a ".bad" name beside it and logs whether the copy succeeded.
 */
#include "common/DamagedFile.h"

#include "common/Log.h"
#include "platform/base/FileSystem.h"

CString DamagedCopyPath(const CString& path)
{
    return path + ".bad";
}

bool KeepDamagedFile(const CString& path)
{
    if (!FileExists(path))
        return false;
    const CString copy = DamagedCopyPath(path);
    // The false argument lets an older ".bad" copy be replaced.
    const bool kept = CopyFile(path, copy, false);
    WriteLog(kept ? "Damaged file kept as " + copy : "Damaged file could not be kept: " + path);
    return kept;
}
