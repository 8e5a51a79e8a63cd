// What the quote page needs of the quote windows: the workspace container
// (CWndChartContainer) behind each tab, and the keyboard wizard. The program
// owns the table and installs it (InstalledService<QuotePageLinks>) at start;
// the quote windows fill in the factory and the filter when they are
// installed.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"

#include <functional>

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

struct QuotePageLinks {
    // A workspace as a child of the page with the id, shown or hidden.
    std::function<IWorkspaceContainer*(CWnd* page, UINT id, bool visible)> CreateWorkspace;
    // The wizard takes the page as its target and sees the key message
    // (CDlgKeyWizard::FilterMessage) before it is dispatched; true when the
    // wizard used it up (a typed character goes into its edit box only).
    std::function<bool(CWnd* page, MSG* msg)> FilterWizardKey;
    // CDlgEmptyQuoteBtn::RepositionAll, after a floating frame moved.
    std::function<void()> RepositionEmptyQuoteButtons;
};
