// A trade panel inside a host window, docked (the host has a parent) or
// floating, against the fake centre, with the trade pictures in the test's
// program folder and the panel's notices recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "include/ITradePanel.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Messaging.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/trade/TradeCentre.h"
#include "trade/DlgTradePanel.h"
#include "trade/OrderBatch.h"

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// The host window: records the panel's requests.
class PanelHostWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_TRADE_PANEL_DOCK || message == WM_CLOSE) {
            seen.emplace_back(message, wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<UINT, WPARAM>> seen;
};

class PanelFixture : public ::testing::Test, public TradeFixture {
protected:
    PanelFixture()
    {
        DC_Exchange shfe;
        std::snprintf(shfe.Code, sizeof(shfe.Code), "SHFE");
        centre.exchanges = {shfe};
        centre.contracts["SHFE"] = {centre.Contract("1901"), centre.Contract("1905")};
        std::filesystem::path icons = std::filesystem::path(dir.path()) / "icon" / "trade";
        std::filesystem::create_directories(icons);
        std::filesystem::copy(std::filesystem::path(WQ_ASSETS_DIR) / "icon" / "trade", icons,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        CDlgTradePanel::NoticeBox() = [this](const char* text) { notices.push_back(text); };
    }
    ~PanelFixture() override
    {
        if (itf)
            DeleteTradePanel(itf);
        if (host.m_hWnd)
            host.DestroyWindow();
        if (outer.m_hWnd)
            outer.DestroyWindow();
        CDlgTradePanel::NoticeBox() = nullptr;
    }

    CDlgTradePanel* Open(bool docked)
    {
        if (docked) {
            outer.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 400), nullptr, 0);
            host.CreateEx(0, nullptr, "host", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 380), &outer, 1);
        } else {
            host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(100, 100, 980, 480), nullptr, 0);
        }
        itf = CreateTradePanel();
        itf->Create(host.m_hWnd);
        itf->Move(0, 0, 880, 380);
        panel = static_cast<CDlgTradePanel*>(itf);
        return panel;
    }

    // Opens the panel on rb1901 with a quote: last 3500, bid 3499, ask 3501.
    void OpenOnQuote(bool docked = false, int bidVolume = 5, int askVolume = 8)
    {
        centre.SetSnapshot(TradeCentre::Quote(contract, 3500, 3499, bidVolume, 3501, askVolume, 1));
        Open(docked);
        itf->SetContract("SHFE rb 1901");
        ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.LastPrice > 0; }));
    }

    CWnd* Item(UINT id) { return panel->GetDlgItem(id); }
    CString Text(UINT id)
    {
        CString text;
        Item(id)->GetWindowText(text);
        return text;
    }
    void SetText(UINT id, const char* text) { Item(id)->SetWindowText(text); }
    CListCtrl* List(UINT id) { return static_cast<CListCtrl*>(Item(id)); }

    static QPoint Centre(const RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    void ClickAt(const RECT& r) { uitest::Click(panel, Centre(r)); }
    void ClickButton(int index) { ClickAt(panel->Buttons()[index].m_rect); }

    // Clicks the upper (up) or lower half of a spin.
    void ClickSpin(UINT id, bool up)
    {
        CRect rc;
        Item(id)->GetClientRect(&rc);
        uitest::Click(Item(id), QPoint(rc.Width() / 2, up ? 2 : rc.Height() - 3));
    }

    // The rows of a list view as their texts, one vector per row.
    std::vector<std::vector<std::string>> Rows(UINT id, int columns)
    {
        std::vector<std::vector<std::string>> rows;
        CListCtrl* list = List(id);
        for (int r = 0; r < list->GetItemCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < columns; ++c)
                row.push_back(list->GetItemText(r, c).GetString());
            rows.push_back(row);
        }
        return rows;
    }

    // Mouse clicks on a row of a list view, as the user does.
    void ClickRow(UINT id, int row, bool twice = false)
    {
        auto* tree = qobject_cast<QTreeWidget*>(uitest::WidgetOf(Item(id)));
        ASSERT_NE(tree, nullptr);
        // In the first column: the rows are wider than the list.
        QPoint at(10, tree->visualItemRect(tree->topLevelItem(row)).center().y());
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        uitest::Pump();
    }

    std::vector<std::string> MessageRows()
    {
        std::vector<std::string> rows;
        auto* list = static_cast<CListBox*>(Item(IDC_MESSAGE_LIST));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            rows.push_back(text.GetString());
        }
        return rows;
    }

    std::vector<SimOrder*> Orders()
    {
        std::vector<SimOrder*> orders;
        if (panel->Account().Batch)
            panel->Account().Batch->GetOrders(orders);
        return orders;
    }

    // Runs what the panel does on its notification and timer.
    void Refresh()
    {
        panel->SendMessage(UM_TRADE_PANEL_NOTIFY, 2, 0);
        panel->SendMessage(UM_TRADE_PANEL_NOTIFY, 1, 0);
    }

    CWnd outer;
    PanelHostWnd host;
    ITradePanel* itf = nullptr;
    CDlgTradePanel* panel = nullptr;
    std::vector<std::string> notices;
};
