#include "platform/base/Process.h"

#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

struct NamedMutex__ {
    int fd = -1;
};

namespace {

// Lock files live in the user's runtime folder so that every session of the
// same user shares them, as the system's session-wide names did.
std::string LockFolder()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access(runtime, W_OK) == 0)
        return runtime;
    return TempFolder();
}

std::string SafeName(const char* name)
{
    std::string out;
    for (const char* p = name; p && *p; ++p) {
        char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.';
        out += plain ? c : '_';
    }
    return out;
}

}  // namespace

HNAMEDMUTEX CreateNamedMutex(const char* name, bool* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = false;
    std::string path = NativePath(LockFolder()) + "/" + SafeName(name) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    auto* mutex = new NamedMutex__;
    // flock locks belong to the open file description, so a second open in
    // the same process is refused just like one in another process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (alreadyExists)
            *alreadyExists = true;
        close(fd);
        return mutex;
    }
    mutex->fd = fd;
    return mutex;
}

void CloseNamedMutex(HNAMEDMUTEX mutex)
{
    if (!mutex)
        return;
    if (mutex->fd >= 0)
        close(mutex->fd);
    delete mutex;
}

namespace {

// Starts the program without waiting for it. The new process keeps only the
// standard input, output and error: none of this process's files, sockets
// or pipes (whether or not they were opened close-on-exec) reaches it, so a
// program started again begins as clean as a fresh start.
bool SpawnDetached(const char* path, char* const argv[])
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    bool started = false;
    if (posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0) {
        pid_t pid = 0;
        started = posix_spawn(&pid, path, &actions, nullptr, argv, environ) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

} // namespace

UINT WinExec(const char* gbkProgramPath, UINT)
{
    constexpr UINT kFileNotFound = 2;
    if (!gbkProgramPath || !*gbkProgramPath)
        return kFileNotFound;
    std::string path = NativePath(gbkProgramPath);
    if (access(path.c_str(), X_OK) != 0)
        return kFileNotFound;
    char* argv[] = {path.data(), nullptr};
    if (!SpawnDetached(path.c_str(), argv))
        return kFileNotFound;
    return 33;
}

bool StartThisProgramAgain(const char* extraArgument)
{
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec || self.empty())
        return false;
    std::vector<std::string> args;
    {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        for (std::string arg; std::getline(in, arg, '\0');)
            args.push_back(arg);
    }
    if (args.empty())
        args.push_back(self);
    if (extraArgument && *extraArgument && std::find(args.begin(), args.end(), extraArgument) == args.end())
        args.push_back(extraArgument);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return SpawnDetached(self.c_str(), argv.data());
}

CString GetCommandLineA()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!raw.empty() && raw.back() == '\0')
        raw.pop_back();
    for (char& c : raw)
        if (c == '\0')
            c = ' ';
    return CString(raw.c_str());
}

void ReturnFreeMemory()
{
    malloc_trim(0);
}
