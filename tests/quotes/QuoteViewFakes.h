// Stand-ins for the shell's toolbar, the chart pane and the trade-panel host
// around the quote views.
#pragma once

#include <string>
#include <vector>

#include "include/ITradePanelHost.h"
#include "include/InstalledService.h"
#include "platform/ui/Wnd.h"
#include "quotes/ChartContainerLink.h"
#include "quotes/QuoteBar.h"
#include "quotes/QuoteListWorkspace.h"
#include "quotes/QuoteMessages.h"

// A toolbar that draws nothing and only records: items in add order, the selected id, and the
// background and padding of the last look.
class FakeBar : public CWnd, public IQuoteBar {
public:
    struct Item {
        int Id;
        CString Caption;
        CString Tip;
    };
    CWnd* Window() override { return this; }
    // A zero-sized child of parent, so the bar has a window to take messages but covers no room.
    BOOL CreateBar(const char* name, CWnd* parent, UINT id) override
    {
        return Create(nullptr, name, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
    }
    // The third argument is dropped.
    void AddItem(int id, const CString& caption, int, const CString& tip) override { items.push_back({id, caption, tip}); }
    // Returns the id of the first item with this tip, or -1 if none; GetItemTip likewise returns
    // an empty string for an unknown id.
    int FindItem(const CString& tip) override
    {
        for (const Item& item : items)
            if (item.Tip == tip)
                return item.Id;
        return -1;
    }
    CString GetItemTip(int id) override
    {
        for (const Item& item : items)
            if (item.Id == id)
                return item.Tip;
        return CString();
    }
    void SelectItem(int id) override { selected = id; }
    void RemoveAllItems() override { items.clear(); }
    int GetItemCount() override { return static_cast<int>(items.size()); }
    void SetLook(COLORREF background, int padding, bool, COLORREF) override
    {
        back = background;
        this->padding = padding;
    }
    // What a click on the item does: a message to the bar's parent.
    void ClickItem(int id) { GetParent()->SendMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(this), id); }
    // Tips in add order as std::string, for comparing with a literal list.
    std::vector<std::string> Tips() const
    {
        std::vector<std::string> out;
        for (const Item& item : items)
            out.push_back(static_cast<const char*>(item.Tip));
        return out;
    }

    std::vector<Item> items;
    int selected = 0;
    COLORREF back = 0;
    int padding = 0;
};

// One window playing both the chart container and the quote-list workspace; each call is recorded
// in the public fields below for tests to read.
class FakePane : public CWnd, public IChartContainer, public IQuoteListWorkspace {
public:
    bool CreateTop(int width, int height)
    {
        return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, width, height), nullptr, 0) != FALSE;
    }
    CString GetBlockName() override { return block; }
    // Counts every set, even one to the same name, so a test can see how often the name was
    // written.
    void SetBlockName(const CString& name) override
    {
        block = name;
        ++blockNameChanges;
    }
    // Keeps only the latest block's name and contracts.
    void SetBlockContracts(const CString& name, const std::vector<DC_Contract>& contracts) override
    {
        blockContracts = contracts;
        lastBlock = name;
    }
    void SetContract(const DC_Contract* contract) override { contracts.push_back(contract->Code); }
    void SwitchView(int view, bool) override { views.push_back(view); }
    void Broadcast(const DC_Contract* contract) override { broadcasts.push_back(contract->Code); }
    bool IsLinked() override { return linked; }
    void SetLinked(bool value) override { linked = value; }
    int GetPaneCount() override { return panes; }
    bool IsMaximised() override { return false; }
    // Reports itself as the active pane, so calls made through the active pane land in these same
    // records.
    IChartContainer* GetActivePane() override { return this; }
    void OnQuoteListToggled() override { ++toggles; }

    struct Message {
        UINT message;
        WPARAM wParam;
    };
    std::vector<Message> received;
    CString block;
    CString lastBlock;
    int blockNameChanges = 0;
    std::vector<DC_Contract> blockContracts;
    std::vector<std::string> contracts;
    std::vector<int> views;
    std::vector<std::string> broadcasts;
    bool linked = false;
    int panes = 1;
    int toggles = 0;

protected:
    // Keeps each message with an id in [1000, 8000) together with its wParam, but not lParam, then
    // lets default handling run.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= 1000 && message < 8000)
            received.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FakeTradeHost : public ITradePanelHost {
public:
    // Installs itself as the trade panel host for its lifetime and clears the slot on destruction,
    // so a second host's destructor would also clear the first's.
    FakeTradeHost() { InstalledService<ITradePanelHost>::Install(this); }
    ~FakeTradeHost() { InstalledService<ITradePanelHost>::Install(nullptr); }
    void SetContract(CString key) override { keys.push_back(static_cast<const char*>(key)); }
    std::vector<std::string> keys;
};
