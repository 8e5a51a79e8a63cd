// Steps of the chart scenarios: a chart's indicators by name, its window, and
// the context menu answered entry by entry as the user picks them.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "quotes/ChartCtrl.h"
#include "quotes/FormulaItem.h"
#include "tests/app/AppScenario.h"

class ChartScenarioSteps : public AppScenario {
protected:
    static CFormulaItem* Find(const CCChartCtrl& chart, const char* name)
    {
        for (CFormulaItem* item : chart.Formulas())
            if (item->Name == name)
                return item;
        return nullptr;
    }
    CWnd* ChartWindow(CCChartCtrl& chart) { return CWnd::FromHandle(chart.Chart()->GetHwnd()); }
    // Where the chart shows the caption of an indicator group.
    bool FindCaption(CCChartCtrl& chart, int groupId, CPoint* out)
    {
        CRect client;
        ChartWindow(chart)->GetClientRect(&client);
        for (int y = 0; y < client.bottom; y += 2)
            for (int x = 0; x < client.right; x += 6) {
                ChartHitInfo hit;
                chart.Chart()->HitTest(&hit, x, y);
                if (hit.Kind == 6 && hit.Id == groupId) {
                    *out = CPoint(x, y);
                    return true;
                }
            }
        return false;
    }
    // Runs the next pop-up menu: the entries of path, sub-menus by name. The
    // menu runs its own modal loop, so the steps poll from the event loop
    // instead of waiting.
    void AnswerMenu(std::vector<QString> path) { MenuStep(std::move(path), 0, nullptr, 0); }

private:
    void MenuStep(std::vector<QString> path, std::size_t level, QMenu* menu, int tries)
    {
        RunSoon(
            [this, path, level, menu, tries] {
                QMenu* current = level == 0 ? qobject_cast<QMenu*>(QApplication::activePopupWidget()) : menu;
                if (!current || !current->isVisible()) {
                    if (tries * 50 < kWaitMs)
                        MenuStep(path, level, menu, tries + 1);
                    else
                        ADD_FAILURE() << "no menu";
                    return;
                }
                QAction* found = nullptr;
                for (QAction* action : current->actions())
                    if (action->text() == path[level])
                        found = action;
                if (!found) {
                    ADD_FAILURE() << "no entry " << path[level].toStdString();
                    QTest::keyClick(current, Qt::Key_Escape);
                    return;
                }
                current->setActiveAction(found);
                if (level + 1 == path.size()) {
                    QTest::keyClick(current, Qt::Key_Return);
                    return;
                }
                QMenu* sub = found->menu();
                sub->popup(current->mapToGlobal(current->actionGeometry(found).topRight()));
                MenuStep(path, level + 1, sub, 0);
            },
            50);
    }
};
