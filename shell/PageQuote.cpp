/*
 * Keeps the page's workspaces in m_workspaces, paired by index with the tabs of m_tabBar, which
 * reports user actions back through the CTabLisnter calls. A static set of living pages lets
 * NextWorkspaceName keep names unique across the main view and the floating frames. Closing keeps
 * at least one workspace, while detaching and RemoveTab may empty the page; when that happens
 * UM_PAGE_EMPTY is posted, and a floating frame holding the page is asked to close. Serialize
 * writes the version, the count, each name followed by its workspace's data, and then the current
 * index.
 */
#include "shell/PageQuote.h"

#include "platform/ui/Edit.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiApp.h"
#include "quotes/DlgKeyWizard.h"
#include "quotes/WndChartContainer.h"
#include "shell/DlgFloatFrame.h"
#include "shell/LayoutArchive.h"
#include "widgets/ShellMessages.h"
#include "widgets/SpliterLayout.h"
#include "widgets/WorkAreaFit.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {
constexpr UINT kTabBarId = 111;
constexpr UINT kWorkspaceId = 101;
constexpr int kTabBarHeight = 24;
constexpr int kPageVersion = 6;

// Destroys the window before deleting its C++ object; null is ignored.
void DeleteWindowObject(CWnd* window)
{
    if (!window)
        return;
    window->DestroyWindow();
    delete window;
}

// Edits and rich edits keep their keys, so typing in them never reaches the key wizard.
bool IsEditWindow(HWND hwnd)
{
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return dynamic_cast<CEdit*>(wnd) || dynamic_cast<CRichEditCtrl*>(wnd);
}

// Every quote page alive: the main view's and every floating frame's.
std::set<const CPageQuote*>& LivingQuotePages()
{
    static std::set<const CPageQuote*> pages;
    return pages;
}
}  // namespace

CPageQuote::CPageQuote()
{
    // Registered so that every other page's NextWorkspaceName sees this page's names; it is erased
    // in the destructor.
    LivingQuotePages().insert(this);
}

CPageQuote::~CPageQuote()
{
    LivingQuotePages().erase(this);
    // After OnDestroy the list is already empty, so the call in the destructor deletes nothing
    // twice.
    DestroyWorkspaces();
}

int CPageQuote::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_tabBar.m_bLayoutButton = true;
    // The listener is set before the strip exists, so its first actions already reach this page.
    m_tabBar.m_pListener = this;
    if (!m_tabBar.Create(nullptr, "TabBar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, kTabBarHeight), this, kTabBarId))
        return -1;
    RecalcLayout();
    return 0;
}

void CPageQuote::OnDestroy()
{
    DestroyWorkspaces();
    CWnd::OnDestroy();
}

void CPageQuote::DestroyWorkspaces()
{
    std::vector<std::pair<CString, CWnd*>> workspaces;
    // Swapping empties the member first, so a second call (OnDestroy, then the destructor) finds
    // nothing left to delete.
    workspaces.swap(m_workspaces);
    for (auto& entry : workspaces)
        DeleteWindowObject(entry.second);
}

void CPageQuote::RemoveAllWorkspaces()
{
    DestroyWorkspaces();
    // The strip's window may already be gone when the page is being torn down.
    if (m_tabBar.GetSafeHwnd())
        m_tabBar.ClearTabs();
}

CString CPageQuote::WorkspaceName(int index) const
{
    // The user renames a workspace on its tab; the tab's caption is its name.
    if (index >= 0 && index < m_tabBar.GetTabCount())
        return m_tabBar.GetTabCaption(index);
    // An index with no tab falls back to the name stored when the workspace was added or attached.
    return m_workspaces[static_cast<size_t>(index)].first;
}

CString CPageQuote::NextWorkspaceName() const
{
    // A workspace dragged out into a floating frame keeps its name there:
    // the names of every page count, so that no two workspaces share one.
    std::set<CString> taken;
    for (const CPageQuote* page : LivingQuotePages())
        for (int i = 0; i < static_cast<int>(page->m_workspaces.size()); ++i)
            taken.insert(page->WorkspaceName(i));
    // The loop always ends because the set of names is finite: with 工作区1 and 工作区3 taken, n=1 is
    // skipped and n=2 gives 工作区2.
    for (int n = 1;; ++n) {
        CString name;
        name.Format("工作区%d", n);
        if (!taken.count(name))
            return name;
    }
}

CString CPageQuote::GetCurrentCaption() const
{
    const int current = GetCurrentIndex();
    // An empty caption when no tab is current (-1) or the index has no tab.
    return current >= 0 && current < m_tabBar.GetTabCount() ? m_tabBar.GetTabCaption(current) : CString();
}

IWorkspaceContainer* CPageQuote::GetWorkspace(int index) const
{
    if (!InRange(index))
        return nullptr;
    // Null for an index out of range or for a window that is not a workspace container.
    return dynamic_cast<IWorkspaceContainer*>(m_workspaces[static_cast<size_t>(index)].second);
}

IWorkspaceContainer* CPageQuote::CurrentWorkspace() const
{
    return GetWorkspace(GetCurrentIndex());
}

void CPageQuote::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    if (m_tabBar.GetSafeHwnd())
        m_tabBar.MoveWindow(0, 0, rc.Width(), kTabBarHeight);
    for (auto& entry : m_workspaces)
        if (entry.second && entry.second->GetSafeHwnd())
            entry.second->MoveWindow(0, kTabBarHeight, rc.Width(), std::max(0, static_cast<int>(rc.Height()) - kTabBarHeight));
}

void CPageQuote::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CPageQuote::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    // Focus passes on to the current workspace's window, so keys go to the charts.
    if (IWorkspaceContainer* ws = CurrentWorkspace())
        ws->GetWindow()->SetFocus();
}

// Created with an empty rectangle for RecalcLayout to size. PageCaption asks the page for its
// current caption each time it is called. If creation fails, the object is deleted and null is
// returned.
IWorkspaceContainer* MakeChartWorkspace(CWnd* page, UINT id, bool visible)
{
    auto* workspace = new CWndChartContainer;
    if (auto* quotePage = dynamic_cast<IQuotePage*>(page))
        workspace->PageCaption = [quotePage] { return quotePage->GetCurrentCaption(); };
    const DWORD style = WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    if (!workspace->Create(nullptr, "", style, CRect(0, 0, 0, 0), page, id)) {
        delete workspace;
        return nullptr;
    }
    return workspace;
}

QuoteWorkspaceMaker& QuotePageWorkspaceMaker()
{
    // A static function pointer, so a replacement put here serves every later NewWorkspace and
    // loaded workspace.
    static QuoteWorkspaceMaker maker = &MakeChartWorkspace;
    return maker;
}

IWorkspaceContainer* CPageQuote::NewWorkspace(bool visible)
{
    // Every workspace made here gets the id kWorkspaceId; loaded ones get kWorkspaceId plus their
    // index.
    return QuotePageWorkspaceMaker()(this, kWorkspaceId, visible);
}

void CPageQuote::AppendWorkspace(const CString& name, CWnd* window, bool withKey)
{
    if (withKey) {
        // With a key, the tab gets the next number from CWndTabBar::NextTabKey as a decimal
        // string.
        CString key;
        key.Format("%d", CWndTabBar::NextTabKey());
        m_tabBar.AddTabWithKey(name, key);
    } else {
        m_tabBar.AddTab(name);
    }
    // The entry goes in last, matching the tab just added, which keeps tabs and entries aligned by
    // index.
    m_workspaces.emplace_back(name, window);
}

void CPageQuote::OnViewCommand(WPARAM, LPARAM lParam)
{
    // Only ID_VIEW_SIMPLE relays the page out; other view commands are ignored here.
    if (static_cast<UINT>(lParam) == ID_VIEW_SIMPLE)
        RecalcLayout();
}

void CPageQuote::OnKeyWizardItem(const KeyWizardItem& item)
{
    if (IWorkspaceContainer* ws = CurrentWorkspace())
        ws->ApplyWizardItem(item);
}

void CPageQuote::CreateDefault()
{
    IWorkspaceContainer* ws = NewWorkspace(true);
    if (!ws)
        return;
    // "工作区1", unless a floating frame brought back from the layout holds
    // that name.
    AppendWorkspace(NextWorkspaceName(), ws->GetWindow(), false);
    // The default workspace starts with a single pane that shows the quote list.
    ws->GetSpliterLayout().ResetSingle();
    ws->ShowQuoteList();
    RecalcLayout();
}

void CPageQuote::OnTabAdd()
{
    IWorkspaceContainer* ws = NewWorkspace(true);
    if (!ws)
        return;
    AppendWorkspace(NextWorkspaceName(), ws->GetWindow(), true);
    ws->GetSpliterLayout().ResetSingle();
    // The new workspace is the last entry; selecting it shows it and hides all the others.
    const int last = static_cast<int>(m_workspaces.size()) - 1;
    m_tabBar.SetCurrentTab(last);
    OnTabSelect(last);
    RecalcLayout();
}

void CPageQuote::OnTabSelect(int index)
{
    if (!InRange(index))
        return;
    m_tabBar.SetCurrentTab(index);
    // Each workspace is shown and marked active only when it is the selected one.
    for (int i = 0; i < static_cast<int>(m_workspaces.size()); ++i) {
        CWnd* window = m_workspaces[static_cast<size_t>(i)].second;
        if (window && window->GetSafeHwnd())
            window->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
        if (IWorkspaceContainer* ws = GetWorkspace(i))
            ws->SetActive(i == index);
    }
}

void CPageQuote::OnTabClose(int index)
{
    if (!InRange(index))
        return;
    IWorkspaceContainer* ws = GetWorkspace(index);
    // Only workspaces with two or more panes ask first. Cancel keeps the workspace. Yes keeps it
    // too when the save does not succeed.
    if (ws && ws->GetPaneCount() >= 2) {
        const int answer = MessageBox(m_hWnd, "该工作区即将关闭，是否保存布局?", "提示", MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return;
        // A save the user cancelled (or that failed) keeps the workspace:
        // closing it would lose the layout the user wanted kept.
        if (answer == IDYES && !ws->SaveLayoutFile(m_tabBar.GetTabCaption(index)))
            return;
    }
    // The last workspace is never removed: its layout is reset instead.
    if (m_workspaces.size() == 1) {
        if (ws)
            ws->ResetLayout();
        return;
    }
    m_tabBar.RemoveTab(index);
    CWnd* window = m_workspaces[static_cast<size_t>(index)].second;
    m_workspaces.erase(m_workspaces.begin() + index);
    DeleteWindowObject(window);
    // The neighbour is selected, clamped to the new last index: closing index 2 of 3 leaves 2, and
    // min(2, 1) selects index 1.
    OnTabSelect(std::min(index, static_cast<int>(m_workspaces.size()) - 1));
}

void CPageQuote::OnSplitLayout(int rows, int cols)
{
    if (IWorkspaceContainer* ws = CurrentWorkspace())
        ws->ApplyGrid(rows, cols);
}

void CPageQuote::OnSaveLayout(CString caption)
{
    if (IWorkspaceContainer* ws = CurrentWorkspace())
        ws->SaveLayoutFile(caption);
}

void CPageQuote::OnLoadLayout(CString name)
{
    if (IWorkspaceContainer* ws = CurrentWorkspace())
        ws->LoadLayoutFile(name);
}

void CPageQuote::OnTabMove(int from, int to)
{
    if (!InRange(from) || !InRange(to))
        return;
    // A copy is taken because erase would invalidate a reference. Only the list is reordered here,
    // and the window object is kept.
    const auto entry = m_workspaces[static_cast<size_t>(from)];
    m_workspaces.erase(m_workspaces.begin() + from);
    m_workspaces.insert(m_workspaces.begin() + to, entry);
}

void CPageQuote::OnTabAttach(CString name, CWnd* window)
{
    // Windows that are not workspace containers are refused, and no tab is added for them.
    if (!dynamic_cast<IWorkspaceContainer*>(window))
        return;
    m_tabBar.AddTab(name);
    m_workspaces.emplace_back(name, window);
    window->SetParent(this);
    // The page shows the workspace its strip marks: one that comes in
    // unmarked waits hidden behind its tab.
    const bool marked = GetCurrentIndex() == static_cast<int>(m_workspaces.size()) - 1;
    window->ShowWindow(marked ? SW_SHOW : SW_HIDE);
    if (auto* ws = dynamic_cast<IWorkspaceContainer*>(window))
        ws->SetActive(marked);
    RecalcLayout();
}

CWnd* CPageQuote::RemoveTab(int index)
{
    if (!InRange(index))
        return nullptr;
    // The window is handed out undestroyed, and the tab is not removed here. UM_PAGE_EMPTY is
    // posted, so it is handled later from the message queue.
    CWnd* window = m_workspaces[static_cast<size_t>(index)].second;
    m_workspaces.erase(m_workspaces.begin() + index);
    if (m_workspaces.empty())
        PostMessage(UM_PAGE_EMPTY);
    return window;
}

void CPageQuote::OnTabDetach(int index)
{
    if (!InRange(index))
        return;
    // The name is read before the tab goes, since WorkspaceName reads the tab's caption.
    const CString name = WorkspaceName(index);
    CWnd* window = m_workspaces[static_cast<size_t>(index)].second;
    m_workspaces.erase(m_workspaces.begin() + index);
    m_tabBar.RemoveTab(index);
    // The previous tab is selected, or -1 on the strip when none is left. With an empty list,
    // OnTabSelect(0) returns at its range check.
    const int select = std::max(index - 1, 0);
    m_tabBar.SetCurrentTab(m_workspaces.empty() ? -1 : select);
    OnTabSelect(select);

    auto* frame = new CDlgFloatFrame(nullptr);
    if (!frame->CreateFrame()) {
        delete frame;
        return;
    }
    CRect rc;
    GetWindowRect(&rc);
    // The frame rectangle is the page's rectangle shrunk by 100 on each side and 50 at top and
    // bottom, centred on the cursor horizontally with its top 16 above it. Example: page
    // (0,0,1000,600) gives (100,50,900,550); with the cursor at (700,300) it moves by (200,234) to
    // (300,284,1100,784), which then goes through InsideWorkArea with the cursor.
    rc.DeflateRect(100, 50);
    CPoint cursor;
    GetCursorPos(&cursor);
    rc.OffsetRect(cursor.x - rc.CenterPoint().x, cursor.y - 16 - rc.top);
    rc = InsideWorkArea(rc, cursor);
    CPageQuote& page = frame->m_page;
    // Attaching then selecting the last entry makes the moved workspace the shown and active one
    // in the new frame.
    page.OnTabAttach(name, window);
    page.OnTabSelect(static_cast<int>(page.m_workspaces.size()) - 1);
    frame->MoveWindow(&rc);
    frame->ShowWindow(SW_SHOW);
    // Posted only after the new frame is shown, so an emptied floating source closes after the
    // workspace has moved.
    if (m_workspaces.empty())
        PostMessage(UM_PAGE_EMPTY);
    page.m_tabBar.BeginFrameMove();
}

void CPageQuote::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The stored order is the version, the count, each workspace's name followed by its data,
        // and then the current index; loading reads it through ReadPageRecord.
        ar << kPageVersion << static_cast<int>(m_workspaces.size());
        for (size_t i = 0; i < m_workspaces.size(); ++i) {
            ar << WorkspaceName(static_cast<int>(i));
            if (IWorkspaceContainer* ws = GetWorkspace(static_cast<int>(i)))
                ws->Serialize(ar);
        }
        ar << GetCurrentIndex();
        return;
    }
    // Called once per stored workspace. Each is made hidden with id kWorkspaceId plus its index,
    // its tab is added before its data is read, and false is returned when it cannot be made.
    const PageRecord page = ReadPageRecord(ar, [this](CArchive& a, int index, const CString& name) {
        IWorkspaceContainer* ws = QuotePageWorkspaceMaker()(this, kWorkspaceId + static_cast<UINT>(index), false);
        if (!ws)
            return false;
        m_tabBar.AddTab(name);
        ws->Serialize(a);
        m_workspaces.emplace_back(name, ws->GetWindow());
        return true;
    });
    // Records before version 5 leave the selection as the strip has it. Version 5 restores only a
    // stored index of 0. Version 6 and later restore any index in range.
    if (page.Version < 5)
        return;
    if (page.Version == 5 && page.Current == 0 && m_tabBar.GetTabCount() > 0) {
        m_tabBar.SetCurrentTab(0);
        OnTabSelect(0);
    } else if (page.Version >= 6 && InRange(page.Current)) {
        OnTabSelect(page.Current);
    }
    RecalcLayout();
}

BOOL CPageQuote::PreTranslateMessage(MSG* msg)
{
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
    // The wizard sees the key first; what it leaves goes on to its window.
    if (key && msg->wParam != VK_RETURN && !IsEditWindow(msg->hwnd) && FilterWizardKey(msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

bool CPageQuote::FilterWizardKey(MSG* msg)
{
    // The wizard is a child of the main window, made when the first key needs
    // it, so that it outlives the floating frames whose pages also use it.
    if (KeyWizardInstance && !KeyWizardInstance->GetSafeHwnd())
        delete KeyWizardInstance;
    if (!KeyWizardInstance) {
        CWnd* frame = AfxGetMainWnd() ? AfxGetMainWnd() : GetTopLevelParent();
        auto* wizard = new CDlgKeyWizard(frame);
        if (!wizard->Create(IDD_KEY_WIZARD, frame)) {
            delete wizard;
            return false;
        }
    }
    // The wizard is shared, so the page that filters the key becomes its target each time.
    KeyWizardInstance->Page = this;
    return KeyWizardInstance->FilterMessage(msg);
}

LRESULT CPageQuote::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Under the main view an empty page does nothing. In a floating frame the frame is sent
    // UM_FLOAT_FRAME_CLOSE by post, not by a direct call.
    if (message == UM_PAGE_EMPTY) {
        CWnd* parent = GetParent();
        if (dynamic_cast<CDlgFloatFrame*>(parent))
            parent->PostMessage(UM_FLOAT_FRAME_CLOSE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
