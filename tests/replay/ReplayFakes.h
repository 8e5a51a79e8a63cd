// A scripted market-data centre and shell services for the replay tests.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "include/InstalledService.h"
#include "marketdata/Gunzip.h"
#include "platform/base/Clock.h"
#include "replay/ReplayShell.h"
#include "tests/common/StubTickvault.h"

struct ReplayCall {
    std::int64_t start;
    int speed;
    std::int64_t end;
    bool operator==(const ReplayCall&) const = default;
};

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
    std::int64_t GetServerTime(bool) override { return serverTime; }
    void Gunzip(const void* data, unsigned length, GunzipBuffer* out) override { ::Gunzip(data, length, out); }
    std::string GetBreedName(std::string code) override { return code == "RB" ? "螺纹钢" : std::string(); }

    std::vector<ReplayCall> replayCalls;
    std::vector<int> steps;
    bool buffering = false;
    int loadPosition = 0;
    bool finished = false;
    std::int64_t serverTime = 0;
};

class FakeReplayShell : public IReplayShell {
public:
    CString GetWebBaseUrl() override { return baseUrl; }
    int MyMessageBox(const char* text, const char* caption, int type) override
    {
        messages.emplace_back(text, caption ? caption : "", type);
        return confirm ? 1 : 0;
    }
    int GetCurrentPageIndex() override { return page; }
    bool PickSingleDate(const CRect&, std::int64_t* time) override
    {
        if (pickedDate)
            *time = pickedDate;
        return pickedDate != 0;
    }
    CString PopupList(const std::vector<std::pair<CString, CString>>& list, int, int, int, int direction) override
    {
        entries = list;
        popupDirection = direction;
        return popupChoice;
    }

    CString baseUrl;
    bool confirm = true;
    int page = 0;
    std::int64_t pickedDate = 0;
    CString popupChoice;
    int popupDirection = 0;
    std::vector<std::pair<CString, CString>> entries;
    std::vector<std::tuple<std::string, std::string, int>> messages;
};

// Installs a fake centre and shell for one test and a fixed wall clock.
class ScopedReplayFakes {
public:
    explicit ScopedReplayFakes(std::int64_t now)
    {
        CurrentTestCentre() = &centre;
        InstalledService<IReplayShell>::Install(&shell);
        SetLocalTimeSource([this] { return this->now; });
        this->now = now;
    }
    ~ScopedReplayFakes()
    {
        ResetLocalTimeSource();
        InstalledService<IReplayShell>::Install(nullptr);
        CurrentTestCentre() = nullptr;
    }

    FakeReplayCentre centre;
    FakeReplayShell shell;
    std::int64_t now = 0;
};
