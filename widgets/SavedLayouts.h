// The folder of the layouts the user saved by name: one ".lyt" file a layout
// in "\user\layout\quotepage\" below the program folder.
#pragma once

#include "platform/base/CString.h"

#include <functional>
#include <vector>

// The folder, ending with a backslash.
CString SavedLayoutFolder();
// The file of a layout name.
CString SavedLayoutPath(const CString& name);
// The names of the ".lyt" files in the folder (without the extension);
// empty when the folder is missing.
std::vector<CString> ListSavedLayoutNames();
// False when the name holds a blank or any of \ / : * ? " < > |, which would
// make it no plain file name in the folder.
bool IsValidLayoutName(const CString& name);

class CArchive;

// Writes the layout's record into its file (folders made as needed); false
// when the file cannot be created.
bool WriteSavedLayout(const CString& name, const std::function<void(CArchive&)>& store);
// Reads the file of that name; false when it cannot be opened, and the
// caller then keeps what it has.
bool ReadSavedLayout(const CString& name, const std::function<void(CArchive&)>& load);
