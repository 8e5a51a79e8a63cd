// Private-profile files as any program may have left them: every section and
// key listed and read, then a key written and read back.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Profile.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// The NUL-separated names of a listing.
std::vector<std::string> Names(const char* list, DWORD length)
{
    std::vector<std::string> names;
    for (DWORD i = 0; i < length;) {
        const std::size_t n = std::strlen(list + i);
        names.emplace_back(list + i, n);
        i += static_cast<DWORD>(n) + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzinput::ProgramDir() + "/config/fuzz.ini";
    fuzzinput::WriteFile(path, data, size);
    static char buffer[4096];
    const DWORD sections = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, path.c_str());
    if (sections >= sizeof buffer)
        __builtin_trap();
    for (const std::string& section : Names(buffer, sections)) {
        char keys[4096];
        const DWORD keyLength = GetPrivateProfileString(section.c_str(), nullptr, "", keys, sizeof keys, path.c_str());
        for (const std::string& key : Names(keys, keyLength)) {
            char small[8];
            const DWORD n = GetPrivateProfileString(section.c_str(), key.c_str(), "d", small, sizeof small, path.c_str());
            if (n >= sizeof small || small[n] != '\0')
                __builtin_trap();
            GetPrivateProfileString(section.c_str(), key.c_str(), "", path.c_str());
            GetPrivateProfileInt(section.c_str(), key.c_str(), 7, path.c_str());
        }
    }
    // Writing keeps the file readable: the value written is the value read.
    if (!WritePrivateProfileString("Fuzz", "Key", "value", path.c_str()))
        return 0;
    if (GetPrivateProfileString("Fuzz", "Key", "", path.c_str()) != "value")
        __builtin_trap();
    return 0;
}
