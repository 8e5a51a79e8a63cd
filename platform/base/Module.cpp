/*
 * Loads shared libraries, looks up their symbols and keeps the loader's last error text for later
 * questions. The text lives under a mutex because any thread may load or look up. A load tries the
 * folder of this library first, located through the address of one of its own functions, then the
 * system's search.
 */
#include "platform/base/Module.h"

#include <dlfcn.h>

#include <mutex>

namespace {

std::mutex g_errorLock;
std::string g_lastError;

void Remember(const char* error)
{
    std::lock_guard<std::mutex> guard(g_errorLock);
    g_lastError = error ? error : "";
}

// The folder of this library: the program's libraries lie together.
std::string OwnFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

HMODULE LoadModule(const char* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    const std::string folder = OwnFolder();
    if (!folder.empty()) {
        // A failure here is not remembered: only the fallback's error below is kept, so the
        // reported text is about the plain file name.
        if (void* module = dlopen((folder + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
    }
    void* module = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        Remember(dlerror());
    return module;
}

void* ModuleSymbol(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    // Clears any stale loader error first, so the error read after a null result belongs to this
    // lookup.
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol)
        Remember(dlerror());
    return symbol;
}

std::string WhyModuleFailed()
{
    std::lock_guard<std::mutex> guard(g_errorLock);
    return g_lastError;
}
