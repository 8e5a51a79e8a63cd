// The workspace's page-layout record and its layout files.
#include "quotes/WndChartContainer.h"

#include "common/DamagedFile.h"
#include "common/Paths.h"
#include "platform/base/CFile.h"
#include "quotes/ChartContainer.h"
#include "widgets/DlgSaveLayout.h"

namespace {

constexpr int WORKSPACE_RECORD_VERSION = 5;
constexpr int OLDEST_READABLE_VERSION = 4;

}  // namespace

CString CWndChartContainer::PageLayoutFile(const CString& name)
{
    return GetModuleDir() + "\\user\\layout\\quotepage\\" + name + ".lyt";
}

bool CWndChartContainer::SaveLayout(CString name)
{
    CDlgSaveLayout dialog(this);
    dialog.m_strName = name;
    if (dialog.DoModal() != IDOK)
        return false;
    return WriteLayoutFile(dialog.m_strName);
}

bool CWndChartContainer::WriteLayoutFile(const CString& name)
{
    // The name becomes part of a path: only a plain file name is accepted.
    if (name.IsEmpty() || !CDlgSaveLayout::IsValidName(name) || name == "." || name == "..")
        return false;
    const CString path = PageLayoutFile(name);
    CreateDirectoryPath(path.Left(path.ReverseFind('\\') + 1));
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite))
        return false;
    CArchive ar(&file, CArchive::store, 4096);
    Serialize(ar);
    ar.Close();
    file.Close();
    return true;
}

void CWndChartContainer::LoadLayout(CString name)
{
    if (name.IsEmpty() || !CDlgSaveLayout::IsValidName(name))
        return;
    CFile file;
    if (!file.Open(PageLayoutFile(name), CFile::modeRead))
        return;
    ForgetPanes();
    bool failed = false;
    {
        CArchive ar(&file, CArchive::load, 4096);
        Serialize(ar);
        failed = ar.IsFailed();
        ar.Close();
    }
    file.Close();
    // A damaged file (cut short, or beyond the bounds of a layout) gives the
    // default layout: one pane with the quote list. A well-formed record of
    // an old version is simply not read.
    if (failed) {
        // Saving the workspace under this name would rewrite the damaged file.
        KeepDamagedFile(PageLayoutFile(name));
        ForgetPanes();
        m_layout.ResetSingle();
        ShowQuoteList();
    }
    RecalcLayout();
    for (CChartContainer* pane : m_panes)
        pane->SetActive(true);
}

void CWndChartContainer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << WORKSPACE_RECORD_VERSION;
        SideList.Serialize(ar);
        m_layout.Serialize(ar);
        return;
    }
    int version = 0;
    ar >> version;
    if (ar.IsFailed() || version < OLDEST_READABLE_VERSION)
        return;
    SideList.Serialize(ar);
    m_panes.clear();
    m_layout.Serialize(ar);
    if (ar.IsFailed() || !m_layout.m_pRoot)
        return;
    if (!m_panes.empty())
        m_layout.SetActivePane(m_panes.front());
    RecalcLayout();
    for (CChartContainer* pane : m_panes) {
        pane->ShowSwitchStrip();
        pane->EnableShowOption();
    }
    Invalidate();
}
