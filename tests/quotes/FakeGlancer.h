// An info panel that records what its host hands it.
#pragma once

#include <vector>

#include "include/IGlancer.h"

// Records what its host hands the panel: the parent window, the last move, the mode, contracts,
// quote feeds, favourite flags and paints. Other calls are ignored. Panels come from Make and are
// tracked in Made until Delete.
class FakeGlancer final : public IGlancer {
public:
    BOOL Create(int, int, int, int, HWND parent) override
    {
        this->parent = parent;
        return TRUE;
    }
    HWND GetHwnd() override { return nullptr; }
    BOOL DestroyPanelWindow() override
    {
        ++destroyed;
        return TRUE;
    }
    BOOL MovePanel(int x, int y, int cx, int cy) override
    {
        // Built from an origin and a size. For example, MovePanel(10, 20, 30, 40) keeps the
        // rectangle (10, 20, 40, 60).
        moved = CRect(x, y, x + cx, y + cy);
        return TRUE;
    }
    BOOL IsPanelWindow() override { return TRUE; }
    void SetPanelFocus() override {}
    void SetMode(int kind, BOOL) override { mode = kind; }
    void SetContract(const DC_Contract* c) override { contracts.push_back(*c); }
    void DrawTo(HDC) override {}
    int GetCursorArea() override { return 0; }
    void SetQuote(const DC_ContractQuote* snapshot, const DC_TraceData* rows, int count, BOOL redraw) override
    {
        // Copies the snapshot and count rows, so a test can inspect them after the host's buffers
        // change.
        Feed feed{*snapshot, std::vector<DC_TraceData>(rows, rows + count), redraw != FALSE};
        feeds.push_back(feed);
    }
    void ShowDepthBars(BOOL) override {}
    void SetOptionAndReload(int) override {}
    void ShowCumulativeDepth(BOOL) override {}
    void SetStyle(GlancerStyle) override {}
    void AddButton(int, int, const char*, const char*) override {}
    void ClearButtons() override {}
    void ShowPanel(BOOL) override {}
    void SetFavourite(BOOL on) override { favourite.push_back(on != FALSE); }
    void ShowCloseButton(BOOL) override {}
    void SetHostFlag(BOOL flag) override { hostFlag = flag; }
    void PaintNow() override { ++paints; }
    void SetTickOrder(int order) override { tickOrder = order; }

    struct Feed {
        DC_ContractQuote snapshot;
        std::vector<DC_TraceData> rows;
        bool redraw;
    };
    HWND parent = nullptr;
    int destroyed = 0;
    CRect moved;
    // -1 here and in tickOrder means SetMode or SetTickOrder was never called.
    int mode = -1;
    std::vector<DC_Contract> contracts;
    std::vector<Feed> feeds;
    std::vector<bool> favourite;
    BOOL hostFlag = FALSE;
    int paints = 0;
    int tickOrder = -1;

    // The panels the fake factory made, newest last; deleted ones are null.
    static std::vector<FakeGlancer*>& Made()
    {
        static std::vector<FakeGlancer*> made;
        return made;
    }
    // Panels must be freed through Delete so their entry in Made is cleared.
    static IGlancer* Make()
    {
        Made().push_back(new FakeGlancer);
        return Made().back();
    }
    // Clears matching entries instead of erasing them, so positions in Made keep pointing at the
    // same panels.
    static void Delete(IGlancer* panel)
    {
        for (FakeGlancer*& p : Made())
            if (p == panel)
                p = nullptr;
        delete static_cast<FakeGlancer*>(panel);
    }
    // Gives the newest entry even if it was deleted, in which case the result is null.
    static FakeGlancer* Last() { return Made().empty() ? nullptr : Made().back(); }
};
