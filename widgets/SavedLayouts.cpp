/*
 * Keeps named layouts as "<name>.lyt" files in one folder under the program's user folder. Names
 * are listed from that folder and checked for characters a file name cannot hold. Each file is
 * written or read through a CArchive passed to a caller-supplied function, and a layout that fails
 * to read is set aside through KeepDamagedFile.
 */
#include "widgets/SavedLayouts.h"

#include "common/DamagedFile.h"
#include "common/Paths.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/FileSystem.h"

namespace {
const CString kExtension(".lyt");
}  // namespace

CString SavedLayoutFolder()
{
    CString folder = GetModuleDir() + "\\user\\layout\\quotepage";
    // A trailing separator is ensured, so a name can be appended directly.
    if (folder.Right(1) != "\\")
        folder += "\\";
    return folder;
}

CString SavedLayoutPath(const CString& name)
{
    return SavedLayoutFolder() + name + ".lyt";
}

std::vector<CString> ListSavedLayoutNames()
{
    const CString folder = SavedLayoutFolder();
    std::vector<CString> names;
    // Only layout files: a name is loaded as name + ".lyt", so any other
    // file would be listed but could never be loaded.
    for (const std::string& entry : ListFolder(folder)) {
        // Subfolders are skipped.
        if (FolderExists(folder + entry.c_str()))
            continue;
        CString title(entry);
        // At least one character must come before the extension, and the match is case-sensitive,
        // so ".lyt" and "a.LYT" are skipped.
        if (title.GetLength() <= kExtension.GetLength() || title.Right(kExtension.GetLength()) != kExtension)
            continue;
        names.push_back(title.Left(title.GetLength() - kExtension.GetLength()));
    }
    return names;
}

bool IsValidLayoutName(const CString& name)
{
    // A space also counts as invalid. The empty name passes here, so the callers reject it
    // themselves.
    return name.FindOneOf(" \\/:*?\"<>|") < 0;
}

bool WriteSavedLayout(const CString& name, const std::function<void(CArchive&)>& store)
{
    if (!IsValidLayoutName(name) || name.IsEmpty())
        return false;
    CreateDirectoryPath(SavedLayoutFolder());
    CFile file;
    if (!file.Open(SavedLayoutPath(name), CFile::modeCreate | CFile::modeWrite))
        return false;
    // ar is declared after file, so it is destroyed first.
    CArchive ar(&file, CArchive::store);
    store(ar);
    return true;
}

bool ReadSavedLayout(const CString& name, const std::function<void(CArchive&)>& load)
{
    if (!IsValidLayoutName(name) || name.IsEmpty())
        return false;
    CFile file;
    if (!file.Open(SavedLayoutPath(name), CFile::modeRead))
        return false;
    CArchive ar(&file, CArchive::load);
    load(ar);
    // When the archive reports a failure, the file is set aside and false is returned.
    if (!ar.IsFailed())
        return true;
    KeepDamagedFile(SavedLayoutPath(name));
    return false;
}
