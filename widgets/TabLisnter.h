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
    virtual void OnSplitLayout([[maybe_unused]] int rows, [[maybe_unused]] int cols) {}
    virtual void OnSaveLayout([[maybe_unused]] CString caption) {}
    virtual void OnLoadLayout([[maybe_unused]] CString name) {}
    virtual void OnTabMove([[maybe_unused]] int from, [[maybe_unused]] int to) {}
    virtual void OnTabDetach([[maybe_unused]] int index) {}
    virtual void OnTabAttach([[maybe_unused]] CString name, [[maybe_unused]] CWnd* window) {}
    // Takes the tab's window out of the owner without destroying it.
    virtual CWnd* RemoveTab([[maybe_unused]] int index) { return nullptr; }

protected:
    ~CTabLisnter() = default;
};
