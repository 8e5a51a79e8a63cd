// File-system access on GBK paths. Paths inside the program are GBK and may
// use '\' as the separator (folder + "\config\login.ini"); every call here
// converts them with NativePath before touching the disk.
// Paths handed back (GetModuleFileName, GetProgramDir, TempFolder) are GBK
// and use '/'; code that splits a path should accept both separators.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdio>
#include <string>
#include <vector>

// GBK path -> UTF-8 path with every '\' turned into '/'. The conversion comes
// first so that a GBK trail byte equal to '\' is never touched.
WQBASE_API std::string NativePath(const char* gbkPath);
WQBASE_API std::string NativePath(const std::string& gbkPath);

WQBASE_API bool FileExists(const char* gbkPath);    // a regular file
WQBASE_API bool FolderExists(const char* gbkPath);
// One level, like the system call: false when it already exists or fails.
WQBASE_API bool CreateFolder(const char* gbkPath);
WQBASE_API bool DeleteFile(const char* gbkPath);
// Fails when the target exists, like the system call; moves across devices.
WQBASE_API bool MoveFile(const char* gbkFrom, const char* gbkTo);
WQBASE_API bool CopyFile(const char* gbkFrom, const char* gbkTo, bool failIfExists);
// Deletes the folder with everything in it; false when it did not exist.
WQBASE_API bool RemoveFolderTree(const char* gbkPath);
// Names (GBK, without "." and ".."), sorted; empty when the folder is missing.
// Names that are not valid UTF-8 on disk are left out.
WQBASE_API std::vector<std::string> ListFolder(const char* gbkFolder);
// Size in bytes, -1 when the file is missing.
WQBASE_API LONGLONG GetFileSize(const char* gbkPath);

// Full path of the running executable, GBK. When WQ_PROGRAM_DIR is set the
// folder part is that folder, so that GetModuleFileName and GetProgramDir
// always agree.
WQBASE_API std::string GetModuleFileName();
// Windows-shaped form; module is ignored (libraries live beside the
// executable). Returns the copied length, truncating like the system call.
WQBASE_API DWORD GetModuleFileName(void* module, char* buffer, DWORD size);
// The program folder without a trailing separator: WQ_PROGRAM_DIR when set,
// otherwise the folder of the running executable.
WQBASE_API std::string GetProgramDir();

// fopen on a GBK path; nullptr on failure.
WQBASE_API FILE* OpenFile(const char* gbkPath, const char* mode);
// TMPDIR or /tmp, GBK, without a trailing separator.
WQBASE_API std::string TempFolder();
