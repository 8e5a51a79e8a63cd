// Libraries loaded while the program runs, in place of LoadLibrary,
// GetProcAddress and FreeLibrary.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

using HMODULE = void*;

// Loads a shared library by file name from the folder of the program's own
// libraries (where this library lies), else by the system's search; null when
// it cannot be loaded (WhyModuleFailed tells why). A second load of the same
// library gives the same handle.
WQBASE_API HMODULE LoadModule(const char* fileName);
// The address of an exported symbol, or null.
WQBASE_API void* ModuleSymbol(HMODULE module, const char* name);
// The loader's last error text.
WQBASE_API std::string WhyModuleFailed();
