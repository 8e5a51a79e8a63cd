/*
 * Returns the program folder, and creates a nested folder path by creating each of its prefixes in
 * turn.
 */
#include "common/Paths.h"

#include "platform/base/FileSystem.h"

CString GetModuleDir()
{
    return GetProgramDir();
}

void CreateDirectoryPath(const CString& path)
{
    CString full = path;
    if (full.IsEmpty())
        return;
    char last = full[full.GetLength() - 1];
    // The added separator makes the loop also create the last folder: "a\b" becomes "a\b\", giving
    // the prefixes "a" and "a\b".
    if (last != '\\' && last != '/')
        full += '\\';
    // Every separator ends one prefix; each prefix is created in turn.
    for (int i = 0; i < full.GetLength(); ++i) {
        char c = full[i];
        if (c != '\\' && c != '/')
            continue;
        CString prefix = full.Left(i);
        // A leading separator yields an empty prefix, which is skipped.
        if (!prefix.IsEmpty() && !FolderExists(prefix))
            CreateFolder(prefix);
    }
}
