// A program started again (the logout's restart, the updater's start) begins
// as clean as a fresh start: it holds none of the starting process's files,
// pipes or sockets, whether or not they were opened close-on-exec.
#include "platform/base/Process.h"
#include "tests/common/WaitUntil.h"

#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr const char* kReportVariable = "WQ_TEST_REPORT_DESCRIPTORS";

// The process this test starts is this test program again: before any test
// runs, it writes its open descriptors and where they lead to the file that
// the variable names, and ends.
[[maybe_unused]] const bool g_reportedDescriptors = [] {
    const char* report = std::getenv(kReportVariable);
    if (!report)
        return false;
    std::string lines;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            char target[512] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
            lines += std::string(entry->d_name) + " " + (n > 0 ? std::string(target, n) : std::string()) + "\n";
        }
        closedir(dir);
    }
    const std::string part = std::string(report) + ".part";
    if (std::FILE* f = std::fopen(part.c_str(), "w")) {
        std::fputs(lines.c_str(), f);
        std::fclose(f);
        std::rename(part.c_str(), report);
    }
    std::_Exit(0);
}();

// The descriptors of the started process (number -> target); empty when it
// did not report within the time-out.
std::map<int, std::string> DescriptorsOfStartedProcess(const std::string& report,
                                                       const std::function<bool()>& start, bool* started)
{
    setenv(kReportVariable, report.c_str(), 1);
    *started = start();
    unsetenv(kReportVariable);
    std::map<int, std::string> out;
    if (*started)
        WaitUntil([&] { return std::filesystem::exists(report); }, 60000);
    std::ifstream in(report);
    int fd = 0;
    std::string target;
    while (in >> fd && std::getline(in, target))
        out[fd] = target;
    return out;
}

TEST(StartedProgram, HoldsOnlyTheStandardStreamsOfTheProcessThatStartedIt)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // What a running program holds: a log file, a pipe and a socket, none of
    // them close-on-exec.
    const int log = open((folder.Path() + "/program.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(log, 0);
    ASSERT_GE(sock, 0);
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ASSERT_FALSE(self.empty());

    const struct {
        const char* road;
        std::function<bool()> start;
    } roads[] = {
        {"the program started again", [] { return StartThisProgramAgain("--gtest_list_tests"); }},
        {"the updater", [&] { return WinExec(self.c_str(), 1) > 31; }},
    };
    int n = 0;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        bool started = false;
        const auto fds =
            DescriptorsOfStartedProcess(folder.Path() + "/report" + std::to_string(n++), road.start, &started);
        ASSERT_TRUE(started);
        ASSERT_FALSE(fds.empty()) << "the started process did not report";
        for (const auto& [fd, target] : fds)
            EXPECT_LE(fd, STDERR_FILENO) << "descriptor " << fd << " (" << target << ") reached the new process";
    }
    close(log);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(sock);
}

} // namespace
