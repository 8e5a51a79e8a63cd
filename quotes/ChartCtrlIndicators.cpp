// The indicator side of the chart control: which indicators show in which
// pane, feeding their formulas to the task runner and handing results over.
#include <algorithm>
#include <cstdio>

#include "include/IDefaultIndicatorList.h"
#include "include/InstalledService.h"
#include "quotes/ChartCtrl.h"
#include "quotes/ChartMessages.h"
#include "quotes/FormulaCatalogue.h"
#include "quotes/FormulaFactory.h"
#include "quotes/TaskRunner.h"

namespace {
// The strip entries that are not indicators of this chart.
bool IsIgnoredStripEntry(int id)
{
    // Strip entries with these ids are skipped when the strip reports a selection; any other entry
    // with a name is added as an indicator.
    return id == 38751 || id == 38753 || id == 38754;
}
// Most panes a chart may hold, the price pane included; pane counts and stored pane numbers are
// kept below it.
constexpr int MAX_PANES = 6;
}  // namespace

// Formats each parameter by its Type: 0 as a whole number, 1 with up to six decimals and the
// trailing zeros and point trimmed, 2 as its Text, and any other as a True/False flag. Example: a
// Type 0 value 12 and a Type 1 value 0.5 (printed "0.500000", trimmed to "0.5") give "(12, 0.5)".
// A Type 1 value 2 trims to "2".
CString FormatParamText(const FormulaParamList& params)
{
    if (params.Count() == 0)
        return CString();
    std::string text = "(";
    for (int i = 0; i < params.Count(); ++i) {
        const FormulaParam& param = params[i];
        char buffer[64];
        std::string value;
        switch (param.Type) {
        case 0:
            std::snprintf(buffer, sizeof buffer, "%.0f", param.Value);
            value = buffer;
            break;
        case 1:
            std::snprintf(buffer, sizeof buffer, "%.6f", param.Value);
            value = buffer;
            while (!value.empty() && value.back() == '0')
                value.pop_back();
            while (!value.empty() && value.back() == '.')
                value.pop_back();
            break;
        case 2: value = param.Text; break;
        default: value = static_cast<long long>(param.Value) != 0 ? "True" : "False"; break;
        }
        if (i > 0)
            text += ", ";
        text += value;
    }
    text += ")";
    return CString(text.c_str());
}

// Returns a reference into the installed default-indicator service's list, so RememberIndicators
// rewrites that list in place.
std::vector<std::pair<int, CString>>& CCChartCtrl::RememberedIndicators()
{
    return InstalledService<IDefaultIndicatorList>::Required().GetDefaultIndicatorList();
}

// Works in three steps. First, a same-named item is either kept (replace false, true returned) or
// removed (replace true). Next, the pane is chosen: price-pane overlays go to pane 0, others go
// through PaneForIndicator with info->Id as the wanted pane. Finally, whatever already sits in
// that pane is removed before the new item is built. Returns false when the catalogue lacks the
// name or no pane fits.
bool CCChartCtrl::AddFormula(CString name, FormulaInfo* info, bool replace)
{
    {
        CScopeLock lock(&m_lock);
        for (CFormulaItem* item : m_formulas) {
            if (item->Name != name)
                continue;
            if (!replace)
                return true;
            RemoveFormula(item);
            break;
        }
    }
    FormulaCatalogue& catalogue = FormulaCatalogue::Instance();
    FormulaInfo* known = catalogue.Find(name);
    if (!known)
        return false;
    // The catalogue decides whether the indicator overlays the price pane, whatever the caller
    // passed.
    info->OnMainPane = known->OnMainPane;
    const int pane = info->OnMainPane == 1 ? 0 : PaneForIndicator(info->Id);
    if (pane == -1)
        return false;
    {
        CScopeLock lock(&m_lock);
        // Counts down so that erasing through RemoveFormula skips no item. For pane 0 this removes
        // every overlay already there.
        for (std::size_t i = m_formulas.size(); i-- > 0;)
            if (m_formulas[i]->Id == pane)
                RemoveFormula(m_formulas[i]);
    }
    CFormulaItem* item = catalogue.CreateItem(name);
    item->Id = info->Id;
    item->Name = info->Name.IsEmpty() ? name : info->Name;
    item->Params = info->Params;
    item->OnMainPane = info->OnMainPane;
    item->Remark = info->Remark;
    item->Formula = FormulaFactory(name);
    if (name == "VOL" && m_periodKind == 0)
        item->Formula->AltVolume = 1;
    // The item's parameters replace the formula's own only when there are any; an empty list
    // leaves its defaults.
    if (item->Params.Count() > 0)
        item->Formula->Params = item->Params;
    const CString paramText = FormatParamText(item->Params);
    if (!paramText.IsEmpty())
        item->Series.Text = paramText.ToStdString();
    item->Series.Name = name.ToStdString();
    // Without a chart the item gets no group and is only queued for the runner; with one it joins
    // the chart before the lock is taken again.
    if (m_chart) {
        item->GroupId = static_cast<int>(m_chart->AddIndicatorGroup(name, item->Title, pane));
        HandIndicator(item, false);
    }
    CScopeLock lock(&m_lock);
    // From here the item's Id is the pane it was placed in, which the pane scans in this file rely
    // on.
    item->Id = pane;
    m_formulas.push_back(item);
    if (m_runner) {
        m_runner->AddTask(item->Formula);
        // Bars already held are fed at once; before a first bar time is known the formula waits
        // for the feed.
        if (m_firstBarTime > 0)
            FeedFormula(item->Formula);
    }
    return true;
}

// Returns 1 both when an indicator of that name is already shown, in any pane, and when it was
// added. Returns 0 when the catalogue lacks the name or AddFormula fails. The pane is passed as
// the wanted pane; -1 or 0 lets PaneForIndicator choose.
int CCChartCtrl::AddIndicatorByName(CString name, int pane)
{
    {
        CScopeLock lock(&m_lock);
        for (CFormulaItem* item : m_formulas)
            if (item->Name == name)
                return 1;
    }
    FormulaInfo* known = FormulaCatalogue::Instance().Find(name);
    if (!known)
        return 0;
    FormulaInfo info = *known;
    info.Id = pane;
    return AddFormula(name, &info, false) ? 1 : 0;
}

// Sizes the chart to the highest listed pane plus one before adding, so the pane checks in
// PaneForIndicator pass. Example: entries in panes 0, 2 and 1 give three panes. Entries without
// parameters take the catalogue's.
void CCChartCtrl::ApplyFormulaList(const std::vector<FormulaInfo>& list)
{
    int panes = 1;
    for (const FormulaInfo& info : list)
        panes = std::max(panes, info.Id + 1);
    SetPaneCount(panes);
    FormulaCatalogue& catalogue = FormulaCatalogue::Instance();
    for (FormulaInfo info : list) {
        if (info.Params.Count() == 0)
            if (FormulaInfo* known = catalogue.Find(info.Name))
                info.Params = known->Params;
        AddFormula(info.Name, &info, false);
    }
}

// Maps a wanted pane to a real one. Without a chart only a positive id is kept. With a chart, 0 or
// -1 mean the active sub pane, else the last pane; with only one pane, a pane is added and 1
// returned. A positive id must name an existing pane. Example: three panes and active pane 0 give
// 2. Anything else gives -1.
int CCChartCtrl::PaneForIndicator(int id)
{
    if (!m_chart)
        return id > 0 ? id : -1;
    if (id == 0 || id == -1) {
        const int active = m_chart->GetActivePane();
        if (active > 0)
            return active;
        const int count = m_chart->GetPaneCount();
        if (count > 1)
            return count - 1;
        m_chart->AddPane();
        return 1;
    }
    if (id > 0)
        return id < m_chart->GetPaneCount() ? id : -1;
    return -1;
}

// Clamps n to 1..6 and drops indicators in panes at or above n. It then adds or removes last panes
// one at a time, stopping when the chart's count does not move, so a chart that refuses cannot
// loop forever. Example: n 9 becomes 6.
void CCChartCtrl::SetPaneCount(int n)
{
    n = std::clamp(n, 1, MAX_PANES);
    {
        CScopeLock lock(&m_lock);
        for (std::size_t i = m_formulas.size(); i-- > 0;)
            if (m_formulas[i]->Id >= n)
                RemoveFormula(m_formulas[i]);
    }
    if (!m_chart)
        return;
    while (m_chart->GetPaneCount() < n) {
        const int before = m_chart->GetPaneCount();
        m_chart->AddPane();
        if (m_chart->GetPaneCount() == before)
            break;
    }
    while (m_chart->GetPaneCount() > n) {
        const int before = m_chart->GetPaneCount();
        m_chart->RemovePane(before - 1);
        if (m_chart->GetPaneCount() == before)
            break;
    }
    m_chart->Redraw();
}

// An item not in the list is left alone. Otherwise the item is marked removed, its formula is
// flagged to abort under the runner's lock, and the runner is woken; the control only drops its
// pointer. Without a runner the formula is deleted here. The chart group and held series go too,
// and the item is deleted, so callers must not use it afterwards.
void CCChartCtrl::RemoveFormula(CFormulaItem* item)
{
    {
        CScopeLock lock(&m_lock);
        auto found = std::find(m_formulas.begin(), m_formulas.end(), item);
        if (found == m_formulas.end())
            return;
        m_formulas.erase(found);
        item->Removed = 1;
        if (item->Formula) {
            if (m_runner) {
                m_runner->Lock();
                item->Formula->Abort = 1;
                item->Formula->Pending = 0;
                m_runner->Unlock();
                m_runner->Wake();
            } else {
                delete item->Formula;  // no runner will collect it
            }
        }
        item->Formula = nullptr;
    }
    if (item->GroupId >= 0 && m_chart) {
        m_chart->RemoveObject(item->GroupId);
        m_chart->Redraw();
    }
    m_chartSeries.erase(item);
    delete item;
}

void CCChartCtrl::FillEmptyPanes()
{
    if (!m_chart)
        return;
    // Tried in this order: each empty sub pane gets the first name not yet shown anywhere.
    // Example: panes 1 and 2 empty with VOL shown give MACD, then KDJ. When all six show, a pane
    // stays empty.
    static const char* const FILLERS[] = {"VOL", "MACD", "KDJ", "RSI", "DMA", "WR"};
    const int panes = m_chart->GetPaneCount();
    // Pane 0 is the price pane and is never filled here.
    for (int pane = 1; pane < panes; ++pane) {
        bool occupied = false;
        {
            CScopeLock lock(&m_lock);
            for (CFormulaItem* item : m_formulas)
                occupied = occupied || item->Id == pane;
        }
        if (occupied)
            continue;
        for (const char* name : FILLERS) {
            bool shown = false;
            {
                CScopeLock lock(&m_lock);
                for (CFormulaItem* item : m_formulas)
                    shown = shown || item->Name == name;
            }
            if (!shown) {
                AddIndicatorByName(name, pane);
                break;
            }
        }
    }
}

void CCChartCtrl::RememberIndicators()
{
    // The list is what new K-line charts start with: an intraday chart's
    // indicators (its red-green bars, its volume on minutes) are no K-line
    // arrangement.
    if (m_intraday)
        return;
    auto& remembered = RememberedIndicators();
    // The list is rebuilt from scratch in the order of m_formulas, one (pane, name) pair per item.
    remembered.clear();
    CScopeLock lock(&m_lock);
    for (CFormulaItem* item : m_formulas)
        remembered.emplace_back(item->Id, item->Name);
}

void CCChartCtrl::ApplyRememberedIndicators()
{
    const auto& remembered = RememberedIndicators();
    // An empty remembered list means a bare chart: all indicators go and one pane is left.
    if (remembered.empty()) {
        RemoveAllFormulas();
        SetPaneCount(1);
        return;
    }
    std::vector<FormulaInfo> list;
    FormulaCatalogue& catalogue = FormulaCatalogue::Instance();
    for (const auto& [pane, name] : remembered) {
        if (FormulaInfo* known = catalogue.Find(name)) {
            FormulaInfo info = *known;
            info.Id = pane;
            list.push_back(info);
        }
    }
    // When no remembered name is in the catalogue, the chart is left as it is.
    if (!list.empty())
        ApplyFormulaList(list);
}

// Storing writes a version of 1, the count, then a name and pane for each indicator. Loading does
// not touch the chart's panes: it removes the current indicators and queues the readable entries
// in m_pending, which PendingFormulas exposes.
void CCChartCtrl::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        CScopeLock lock(&m_lock);
        archive << 1 << static_cast<int>(m_formulas.size());
        for (CFormulaItem* item : m_formulas)
            archive << item->Name << item->Id;
        return;
    }
    m_pending.clear();
    RemoveAllFormulas();
    int version = 0, count = 0;
    archive >> version >> count;
    // The count comes from a file: a damaged one must not make the window
    // place indicators by the million.
    count = std::clamp(count, 0, MAX_STORED_INDICATORS);
    FormulaCatalogue& catalogue = FormulaCatalogue::Instance();
    // Stops at the first failed read, keeping the entries read before it.
    for (int i = 0; i < count && !archive.IsFailed(); ++i) {
        CString name;
        int pane = 0;
        archive >> name >> pane;
        if (archive.IsFailed())
            break;
        // Entries for panes outside 0..5, and names unknown to the catalogue, are dropped rather
        // than corrected.
        if (pane < 0 || pane >= MAX_PANES)
            continue;
        if (FormulaInfo* known = catalogue.Find(name)) {
            FormulaInfo info = *known;
            info.Id = pane;
            m_pending.push_back(info);
        }
    }
}

// Caller holds m_lock. Matches the pointer a formula task message carries against each item's
// formula.
CFormulaItem* CCChartCtrl::FindByFormula(LPARAM formula)
{
    for (CFormulaItem* item : m_formulas)
        if (reinterpret_cast<LPARAM>(item->Formula) == formula)
            return item;
    return nullptr;
}

// Caller holds m_lock. Example: after pane 2 goes, items in panes 3 and 4 move to 2 and 3.
void CCChartCtrl::ShiftPanesAbove(int pane)
{
    for (CFormulaItem* item : m_formulas)
        if (item->Id > pane)
            --item->Id;
}

// Caller holds m_lock. With several items in one group the last one found is returned; nullptr
// when there is none.
CFormulaItem* CCChartCtrl::FindByGroup(int groupId)
{
    CFormulaItem* found = nullptr;
    for (CFormulaItem* item : m_formulas)
        if (item->GroupId == groupId)
            found = item;
    return found;
}

void CCChartCtrl::OnFormulaTask(WPARAM what, LPARAM formula)
{
    // The display step reads the centre's snapshot, which must not happen
    // under the control's lock: it runs after the lock is left.
    if (OnFormulaResult(what, formula))
        OnDataReady();
}

// Under the control's lock; true when the whole display step is to run.
bool CCChartCtrl::OnFormulaResult(WPARAM what, LPARAM formula)
{
    CScopeLock lock(&m_lock);
    CFormulaItem* item = FindByFormula(formula);
    if (!item)
        return false;
    // Removing an indicator also removes its sub pane from the chart and renumbers the panes
    // above; an overlay of pane 0 leaves the price pane in place.
    if (what == FORMULA_TASK_REMOVE) {
        const int pane = item->Id;
        RemoveFormula(item);
        if (pane > 0 && m_chart) {
            m_chart->RemovePane(pane);
            ShiftPanesAbove(pane);
        }
        return false;
    }
    // Rebuilds the indicator from its stored settings. AddFormula gets the old pane as the wanted
    // one, so the indicator returns there while that pane exists.
    if (what == FORMULA_TASK_RELOAD) {
        FormulaInfo info;
        info.Id = item->Id;
        info.Name = item->Name;
        info.Params = item->Params;
        info.OnMainPane = item->OnMainPane;
        info.Remark = item->Remark;
        RemoveFormula(item);
        AddFormula(info.Name, &info, false);
        return false;
    }
    // Calculated is set on the runner's side, so every formula is read under the runner's lock.
    // Without a runner, allDone stays true.
    bool allDone = true;
    if (m_runner) {
        m_runner->Lock();
        for (CFormulaItem* each : m_formulas)
            allDone = allDone && each->Formula && each->Formula->Calculated;
        m_runner->Unlock();
    }
    m_formulasDone = allDone;
    item->Formula->GetResult(&item->Series);
    if (!allDone)
        return false;
    // The first result after all formulas are done asks for the whole display step, which
    // OnFormulaTask runs once this lock is released. Later results only hand their own lines to
    // the chart.
    if (what == FORMULA_TASK_FIRST)
        return true;
    if (!item->Series.Lines.empty())
        HandIndicator(item, false);
    return false;
}

// The selected entry goes to the pane PaneForIndicator picks (-1). The new arrangement is then
// remembered, unless the chart is intraday.
void CCChartCtrl::OnTargetSelected()
{
    const TargetItem entry = m_targetBar.GetSelectedItem();
    if (IsIgnoredStripEntry(entry.Id) || entry.Name.IsEmpty())
        return;
    AddIndicatorByName(entry.Name, -1);
    RememberIndicators();
}
