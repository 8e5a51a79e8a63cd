// Stand-ins that a bill replay's cards need around them: a centre that knows
// rebar (and a contract with a long name), whose bars and ticks are empty and
// whose voice files lie under a folder the test names; the trades' notes; an
// info panel that records the contracts it is given; an owner of the tab.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Dc.h"
#include "replay/ReplayInfoPanel.h"
#include "replay/WndOrderBackPlay.h"
#include "tests/common/StubTickvault.h"

namespace bill_fakes {

class CardCentre : public StubTickvault {
public:
    // Voice files "lie" under `voiceDir`; one that does not exist keeps a
    // voice waiting for its download.
    explicit CardCentre(std::string voiceDir = "/nonexistent/") : voiceDir(std::move(voiceDir))
    {
        std::strcpy(breed.Code, "RB");
        std::strcpy(breed.Name, "螺纹钢");
        breed.Sessions = {{210000, 230000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
        longName = breed;
        std::strcpy(longName.Code, "TA");
        std::strcpy(longName.Name, "精对苯二甲酸");
    }
    bool MakeContract(const char* code, const char* month, DC_Contract* out) override
    {
        if (std::strcmp(code, "RB") != 0 && std::strcmp(code, "TA") != 0)
            return false;
        *out = DC_Contract{};
        out->Breed = std::strcmp(code, "TA") == 0 ? &longName : &breed;
        std::strncpy(out->Month, month, sizeof out->Month - 1);
        return true;
    }
    bool LoadHistoryBars(DC_Contract, int, int, int, std::vector<DC_KData>* out) override
    {
        out->clear();
        return true;
    }
    bool LoadDayTicks(DC_Contract, int, DC_DayTicks* out) override
    {
        out->clear();
        return true;
    }
    bool DownloadUserFile(std::string name, IFileDownloadNotify*, std::string* local) override
    {
        if (local)
            *local = voiceDir + name;
        return !name.empty();
    }
    std::string voiceDir;
    DC_Breed breed;
    DC_Breed longName;
};

class Notes : public IPiZhuMgr {
public:
    void GetNote(std::int64_t id, std::vector<TradeNote>& out) override
    {
        asked.push_back(id);
        out = notes[id];
    }
    int GetNoteCount(std::int64_t id) override { return static_cast<int>(notes[id].size()); }
    std::map<std::int64_t, std::vector<TradeNote>> notes;
    std::vector<std::int64_t> asked;
};

class InfoPanel : public CWnd, public IReplayInfoPanel {
public:
    bool Create(CWnd* parent, UINT id) override
    {
        return CWnd::Create(nullptr, "panel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id) != FALSE;
    }
    void SetReplaySource(StaticQuoteSource* s) override { source = s; }
    void SetContract(const DC_Contract* c) override { names.push_back(c->Name); }
    bool IsFolded() override { return false; }
    CWnd* Window() override { return this; }
    StaticQuoteSource* source = nullptr;
    std::vector<std::string> names;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(12, 16, 26));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(120, 130, 150));
        dc.DrawText("info panel", &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

class Owner : public IBillReplayOwner {
public:
    void CloseReplayTab(CWnd* w) override { closed.push_back(w); }
    std::vector<CWnd*> closed;
};

inline TradeNote VoiceNote(const char* object)
{
    TradeNote note;
    note.sound = object;
    note.soundsec = 3;
    return note;
}

}  // namespace bill_fakes
