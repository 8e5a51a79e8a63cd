// wqsim as a process: its ports line, its four listeners, the time service and
// its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <regex>

#include "CstTime.h"
#include "SimTestClient.h"
#include "WqsimFixture.h"

// Start is expected to return only after wqsim has printed its ports line. A failed start prints
// that line, which shows what wqsim wrote instead. Each of the four ports is then probed with a
// QuoteClient whose Connected() must be true.
TEST(WqsimProcess, PrintsItsPortsOnceAllFourListen) {
    WqsimProcess sim;
    ASSERT_TRUE(sim.Start({"--seed", "3"})) << sim.PortsLine();
    // regex_match has to match the whole line, so extra keys, spaces or a different key order all
    // fail.
    EXPECT_TRUE(std::regex_match(sim.PortsLine(),
                                 std::regex(R"(\{"web":\d+,"quote":\d+,"store":\d+,"time":\d+\})")))
        << sim.PortsLine();
    const int ports[] = {sim.Ports().web, sim.Ports().quote, sim.Ports().store, sim.Ports().time};
    for (int port : ports) {
        simtest::QuoteClient probe(port);
        EXPECT_TRUE(probe.Connected()) << port;
    }
    sim.Stop();
    EXPECT_FALSE(sim.Running());
}

TEST(WqsimProcess, TimeServiceFollowsTheMarketClock) {
    // The start time is taken before the process is started, so the upper bound covers startup and
    // the request together.
    const auto before = std::chrono::steady_clock::now();
    WqsimProcess sim;
    ASSERT_TRUE(sim.Start({"--clock", "2018-09-03 10:00:00"}));
    const simtest::HttpReply reply = simtest::HttpGet(sim.Ports().time, "/");
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - before);
    ASSERT_EQ(reply.status, 200);
    // 19 characters is the length of the same "YYYY-MM-DD HH:MM:SS" form that was passed to
    // --clock.
    ASSERT_EQ(reply.body.size(), 19u) << reply.body;
    // The clock runs on from its start, by no more than the time that passed
    // since before wqsim was started.
    int64_t start = 0, told = 0;
    ASSERT_TRUE(wqsim::ParseCst("2018-09-03 10:00:00", &start));
    ASSERT_TRUE(wqsim::ParseCst(reply.body, &told)) << reply.body;
    EXPECT_GE(told, start) << reply.body;
    // The extra second covers two truncations: duration_cast drops fractions (1.9 s counts as 1),
    // and the told time is in whole seconds.
    EXPECT_LE(told, start + elapsed.count() + 1) << reply.body;
}

TEST(WqsimProcess, RejectsBadOptions) {
    // Each option string starts with a space because it is appended directly to the binary path;
    // the second case gives --clock a value without a time of day.
    for (const char* args : {" --frobnicate", " --clock 2018-09-03", " --fault no.such"}) {
        const int status = std::system((WqsimBinary() + args + " >/dev/null 2>&1").c_str());
        // std::system returns a wait status. WIFEXITED rules out death by a signal before
        // WEXITSTATUS is read, and exit code 2 is required for every bad option.
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    }
}

TEST(WqsimFixtureHelpers, WritesIniFiles) {
    const std::string dir = testing::TempDir() + "wqsim_ini";
    const std::string path = dir + "/config/login.ini";
    ASSERT_TRUE(WriteIniFile(path, {{"IP", {{"webip", "127.0.0.1:1234"}}}, {"LoginUser", {{"Name", "demo"}}}}));
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sections and keys must come out in the order given, with CRLF line ends and no spaces around
    // '='.
    EXPECT_EQ(text, "[IP]\r\nwebip=127.0.0.1:1234\r\n[LoginUser]\r\nName=demo\r\n");
    // WqsimPortOf picks one key's number out of a ports line; here "quote" gives 8888.
    EXPECT_EQ(WqsimPortOf(R"({"web":81,"quote":8888})", "quote"), 8888);
}
