// One workspace of a quote page as the page sees it: the page makes the
// quote windows' chart container (CWndChartContainer) behind each of its tabs
// and drives it through these operations.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"

class CSpliterLayout;
struct KeyWizardItem;

// The operations of a workspace container that the quote page calls. The
// object is a window (GetWindow); the page destroys and deletes it.
class IWorkspaceContainer {
public:
    virtual CWnd* GetWindow() = 0;
    virtual void SetActive(bool active) = 0;
    // Empties the workspace (the last one of a page is never closed).
    virtual void ResetLayout() = 0;
    virtual void ApplyGrid(int rows, int cols) = 0;
    // Asks for the final name (CDlgSaveLayout) and writes the layout file;
    // false when the user cancelled or the file could not be written.
    virtual bool SaveLayoutFile(CString name) = 0;
    virtual void LoadLayoutFile(CString name) = 0;
    virtual void ApplyWizardItem(const KeyWizardItem& item) = 0;
    virtual void Serialize(CArchive& ar) = 0;
    // The pane windows it holds.
    virtual int GetPaneCount() = 0;
    virtual CSpliterLayout& GetSpliterLayout() = 0;
    // Switches its only pane to the quote list (view 0, contract applied).
    virtual void ShowQuoteList() = 0;

protected:
    ~IWorkspaceContainer() = default;
};
