// Stand-ins that a bill replay's cards need around them: a centre that knows
// rebar (and a contract with a long name), whose bars and ticks are empty and
// whose voice files lie under a folder the test names; the trades' notes; a
// panel behind the info-panel host that records the contracts it is given; an
// owner of the tab.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "replay/WavePlayer.h"
#include "tests/replay/HeardOutput.h"
#include "replay/WndOrderBackPlay.h"
#include "tests/common/StubTickvault.h"
#include "tests/quotes/FakeGlancer.h"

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
    bool LoadDayTicks(DC_Contract, int, std::vector<DC_Quote>* out) override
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

// The bill window's info panel is the quote windows' own host; the panel in
// it records what the host hands it, for the life of the object.
struct RecordingPanels {
    RecordingPanels()
    {
        FakeGlancer::Made().clear();
        CCXGlancerCtrl::CreatePanel = &FakeGlancer::Make;
        CCXGlancerCtrl::DeletePanel = &FakeGlancer::Delete;
    }
    ~RecordingPanels()
    {
        CCXGlancerCtrl::CreatePanel = &DLL_CreateGlancer;
        CCXGlancerCtrl::DeletePanel = &DLL_DeleteGlancer;
    }
    // The names of the contracts the newest panel was given, in order.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        if (FakeGlancer* panel = FakeGlancer::Last())
            for (const DC_Contract& contract : panel->contracts)
                names.push_back(contract.Name);
        return names;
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
