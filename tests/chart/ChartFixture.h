// A K-line or intraday chart in an offscreen host window.
#pragma once

#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/MyStatic.h"
#include "chart/QutoChartBrowser.h"
#include "chart/TimeAxis.h"
#include "platform/ui/Screenshot.h"
#include "tests/chart/ChartTestData.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

// Shared fixture for the chart tests. It makes a visible popup host of 820x520 and creates one
// CQutoChartBrowser in `area` (800x500) as the host's child. Tests call CreateKLine or
// CreateIntraday once before they use Pane, Window or View.
struct ChartFixture : ::testing::Test {
    charttest::Market market;
    charttest::HostWnd host;
    CQutoChartBrowser chart;
    std::vector<DC_KData> bars;
    RECT area{0, 0, 800, 500};

    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 820, 520), nullptr, 0));
    }
    void CreateKLine(int count = 200)
    {
        // The second argument is 5 here and 0 in CreateIntraday, and this is the only difference
        // in how the two kinds of chart are created.
        ASSERT_TRUE(chart.Create(&market.contract, 5, 1, &area, host.m_hWnd));
        bars = charttest::DailyBars(count);
        chart.SetSeriesBars(bars.data(), count, 0, 0, 0, true);
    }
    void CreateIntraday(int filled = 120, double reference = 50000)
    {
        ASSERT_TRUE(chart.Create(&market.contract, 0, 1, &area, host.m_hWnd));
        bars = charttest::DayMinutes(filled, reference);
        // The series holds the whole generated day (bars.size() items). `filled` says how many of
        // them carry data, and `reference` is the price the intraday axis centres on.
        chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), filled, 0, reference, true);
    }
    CMyStatic* Window() const { return chart.Window; }
    // There is no bounds check, so `i` must name a pane that already exists.
    CKChart* Pane(int i) const { return chart.Panes[static_cast<size_t>(i)]; }
    std::pair<int, int> View()
    {
        int first = -1, last = -1;
        // The range is inclusive: a 50-bar view reads as {100, 149}.
        chart.GetVisibleRange(&first, &last);
        return {first, last};
    }
    // Delivers every message posted so far, and what their handlers post in
    // turn: a marker posted behind them at the lowest priority arrives last.
    void Flush()
    {
        // Each marker is queued behind everything posted so far. The later rounds deliver messages
        // that handlers posted while the earlier rounds drained.
        for (int round = 0; round < 3; ++round) {
            bool arrived = false;
            // `arrived` lives on this frame, and the marker frees itself with deleteLater once it
            // has set the flag.
            auto* marker = new FlushMarker(arrived);
            QCoreApplication::postEvent(marker, new QEvent(QEvent::User), Qt::LowEventPriority);
            ASSERT_TRUE(uitest::PumpUntil([&] { return arrived; })) << "the event queue drains";
        }
    }

private:
    struct FlushMarker : QObject {
        explicit FlushMarker(bool& arrived) : arrived(arrived) {}
        bool event(QEvent* e) override
        {
            // Other events, such as the deferred delete itself, go to QObject so that deleteLater
            // still runs.
            if (e->type() != QEvent::User)
                return QObject::event(e);
            arrived = true;
            deleteLater();
            return true;
        }
        bool& arrived;
    };
};
