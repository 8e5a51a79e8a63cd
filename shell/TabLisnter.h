// What a tab strip reports to its owner: every user action on the tabs.
#pragma once

#include "platform/base/CString.h"

class CWnd;

class CTabLisnter {
public:
    virtual void OnTabAdd() {}
    virtual void OnTabSelect(int index) = 0;
    virtual void OnTabClose(int index) = 0;
    // The grid picked in the strip's layout picker.
    virtual void OnSplitLayout(int rows, int cols) {}
    virtual void OnSaveLayout(CString caption) {}
    virtual void OnLoadLayout(CString name) {}
    virtual void OnTabMove(int from, int to) {}
    virtual void OnTabDetach(int index) {}
    virtual void OnTabAttach(CString name, CWnd* window) {}
    // Takes the tab's window out of the owner without destroying it.
    virtual CWnd* RemoveTab(int index) { return nullptr; }

protected:
    ~CTabLisnter() = default;
};
