// A tab-strip listener that writes down every report, in order.
#pragma once

#include "widgets/TabLisnter.h"

#include <string>
#include <vector>

// Each listener report becomes one string appended to calls, so a test can check the whole
// sequence with a single vector comparison. Numbers go through std::to_string and are joined with
// a space, "x" or ">".
class TabListenerRecorder : public CTabLisnter {
public:
    // Entries keep the order in which the bar called the listener. Tests clear the vector between
    // cases so earlier reports do not carry over.
    std::vector<std::string> calls;

    void OnTabAdd() override { calls.push_back("add"); }
    void OnTabSelect(int index) override { calls.push_back("select " + std::to_string(index)); }
    void OnTabClose(int index) override { calls.push_back("close " + std::to_string(index)); }
    void OnSplitLayout(int rows, int cols) override
    {
        calls.push_back("split " + std::to_string(rows) + "x" + std::to_string(cols));
    }
    void OnSaveLayout(CString caption) override { calls.push_back(std::string("save ") + caption.GetString()); }
    void OnLoadLayout(CString name) override { calls.push_back(std::string("load ") + name.GetString()); }
    void OnTabMove(int from, int to) override
    {
        calls.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
    }
    void OnTabDetach(int index) override { calls.push_back("detach " + std::to_string(index)); }
    // The window pointer is ignored; only the caption is recorded, so tests see which tabs arrived
    // and in what order.
    void OnTabAttach(CString name, CWnd*) override { calls.push_back(std::string("attach ") + name.GetString()); }
    // Records "remove N" and returns no window, so the bar always gets null back from the
    // recorder.
    CWnd* RemoveTab(int index) override
    {
        calls.push_back("remove " + std::to_string(index));
        return nullptr;
    }
};
