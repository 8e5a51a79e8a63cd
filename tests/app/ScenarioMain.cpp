// The entry of the scenario tests. The application starts once per process,
// as the product does (the market-data centre, the single-instance lock and
// the main frame live as long as the process), so one process runs one
// scenario: run with several scenarios selected, this program starts itself
// once per scenario and sums up the results.
#include "shell/ProgramStart.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> SelectedScenarios(const ::testing::UnitTest& unit)
{
    std::vector<std::string> names;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(j);
            if (info.should_run())
                names.push_back(std::string(suite.name()) + "." + info.name());
        }
    }
    return names;
}

// Runs one scenario in a process of its own; true when it passed.
bool RunAlone(const std::string& self, const std::string& name)
{
    std::string filter = "--gtest_filter=" + name;
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The headless screen of the scenarios: a common desktop size at 96 dots
// per inch instead of the offscreen platform's small square.
// Returns the configuration file to remove once the platform has read it.
std::string UseDesktopSizedScreen()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "offscreen")
        return std::string();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("wq_app_screen_" + std::to_string(getpid()) + ".json")).string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return std::string();
    std::fputs(R"({"screens": [{"name": "screen0", "x": 0, "y": 0, "width": 1600, "height": 900,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
               f);
    std::fclose(f);
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    return path;
}

// Decides, once the filter has chosen the scenarios, whether this process
// runs its one scenario or hands each to a process of its own.
class ScenarioDispatcher : public ::testing::EmptyTestEventListener {
public:
    ScenarioDispatcher(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override
    {
        const std::vector<std::string> names = SelectedScenarios(unit);
        // Repeated (--gtest_repeat), even one scenario runs in a process of
        // its own each time: the program cannot start twice in one.
        const int repeat = GTEST_FLAG_GET(repeat);
        if (names.size() <= 1 && repeat == 1) {
            const std::string screenConfig = UseDesktopSizedScreen();
            PrepareProgram(m_argc, m_argv);
            if (!screenConfig.empty())
                std::remove(screenConfig.c_str());
            return;
        }
        std::error_code ec;
        const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        std::vector<std::string> failed;
        std::size_t runs = 0;
        for (int round = 0; repeat < 0 || round < std::max(repeat, 1); ++round)
            for (const std::string& name : names) {
                ++runs;
                if (!RunAlone(self, name))
                    failed.push_back(name);
            }
        std::printf("[ SCENARIOS ] %zu run, each in its own process; %zu failed\n", runs, failed.size());
        for (const std::string& name : failed)
            std::printf("[  FAILED  ] %s\n", name.c_str());
        std::fflush(stdout);
        std::_Exit(failed.empty() ? 0 : 1);
    }

private:
    int& m_argc;
    char** m_argv;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScenarioDispatcher(argc, argv));
    return RUN_ALL_TESTS();
}
