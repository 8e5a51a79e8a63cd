// A scripted market-data centre and shell services for the replay tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "include/ILoginRenewal.h"
#include "include/IWebBaseUrl.h"
#include "include/InstalledService.h"
#include "marketdata/Gunzip.h"
#include "platform/base/Clock.h"
#include "replay/ReplayShell.h"
#include "tests/common/StubTickvault.h"
#include "tests/widgets/support/MessageBoxAnswers.h"

struct ReplayCall {
    std::int64_t start;
    int speed;
    std::int64_t end;
    bool operator==(const ReplayCall&) const = default;
};

inline void PrintTo(const ReplayCall& call, std::ostream* out)
{
    *out << "{" << call.start << ", " << call.speed << ", " << call.end << "}";
}

class FakeReplayCentre : public StubTickvault {
public:
    int SetReplay(std::int64_t start, int speed, std::int64_t end) override
    {
        replayCalls.push_back({start, speed, end});
        return 0;
    }
    bool GetReplayState(int* position) override
    {
        if (position)
            *position = loadPosition;
        return buffering;
    }
    void StepReplay(int seconds) override { steps.push_back(seconds); }
    bool IsReplayFinished() override { return finished; }
    // The real clock is the machine's corrected by the server's offset.
    std::int64_t GetServerTime(bool realClock) override
    {
        return realClock ? GetLocalTime64() - clockOffset : serverTime;
    }
    void Gunzip(const void* data, unsigned length, GunzipBuffer* out) override { ::Gunzip(data, length, out); }
    std::string GetBreedName(std::string code) override { return code == "RB" ? "螺纹钢" : std::string(); }
    // The keep-alive's answer: alive unless a test asks a service.
    int CheckWebSession(bool keepAlive) override { return webSession ? webSession(keepAlive) : 0; }
    std::function<int(bool keepAlive)> webSession;

    std::vector<ReplayCall> replayCalls;
    std::vector<int> steps;
    bool buffering = false;
    int loadPosition = 0;
    bool finished = false;
    std::int64_t serverTime = 0;
    std::int64_t clockOffset = 0;  // the machine's clock minus the server's
};

class FakeReplayShell : public IReplayShell {
public:
    int GetCurrentPageIndex() override { return page; }
    int page = 0;
};

// The program's side of a lapsed login: counts the offers of the login and
// tells the logins the test made; installed while it lives.
class CountingRenewal : public ILoginRenewal {
public:
    CountingRenewal() { InstalledService<ILoginRenewal>::Install(this); }
    ~CountingRenewal() { InstalledService<ILoginRenewal>::Install(nullptr); }
    bool LoginLapsed() override { return false; }
    void OfferLogin() override { ++offers; }
    unsigned Answers() override { return answers; }
    unsigned Logins() override
    {
        ++loginQueries;
        return logins;
    }
    unsigned WebLogins() override { return logins; }
    std::atomic<int> offers{0};
    // The user's answers to the offers (a login counts in logins too).
    std::atomic<unsigned> answers{0};
    std::atomic<unsigned> logins{0};
    // How often a window asked whether the user logged in again.
    std::atomic<unsigned> loginQueries{0};
};

class FakeWebBaseUrl : public IWebBaseUrl {
public:
    CString GetWebBaseUrl() override { return baseUrl; }
    CString baseUrl;
};

// Installs a fake centre, shell and web address for one test and a fixed
// wall clock, and answers the message boxes the test opens.
class ScopedReplayFakes {
public:
    explicit ScopedReplayFakes(std::int64_t now)
    {
        CurrentTestCentre() = &centre;
        InstalledService<IReplayShell>::Install(&shell);
        InstalledService<IWebBaseUrl>::Install(&web);
        SetLocalTimeSource([this] { return this->now; });
        this->now = now;
    }
    ~ScopedReplayFakes()
    {
        ResetLocalTimeSource();
        InstalledService<IWebBaseUrl>::Install(m_programWeb);
        InstalledService<IReplayShell>::Install(m_programShell);
        CurrentTestCentre() = nullptr;
    }

    FakeReplayCentre centre;
    FakeReplayShell shell;
    FakeWebBaseUrl web;
    MessageBoxAnswers boxes;
    std::int64_t now = 0;

private:
    IWebBaseUrl* const m_programWeb = InstalledService<IWebBaseUrl>::Get();
    IReplayShell* const m_programShell = InstalledService<IReplayShell>::Get();
};
