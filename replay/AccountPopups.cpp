/*
 * Gives the account page's modal pop-ups through one replaceable pointer. GetAccountPopups hands
 * out what SetAccountPopups last stored, or else a function-local ShellPopups that runs the real
 * drop-down list and date picker. The pointer is atomic, so storing and reading it need no lock.
 * Nothing here owns the stored object, so it must outlive every use of it.
 */
#include "replay/AccountPopups.h"

#include <atomic>

#include "widgets/DlgStartEndTimeCtrl.h"

namespace {

class ShellPopups : public IAccountPopups {
public:
    CString PopupList(CWnd* parent, const std::vector<std::pair<CString, CString>>& entries,
                      const std::vector<bool>& deletable, CPoint at, int width, IPopupListListener* listener) override
    {
        CPopupList list(parent);
        for (std::size_t i = 0; i < entries.size(); ++i)
            list.AddItem(0, entries[i].first, entries[i].second, i < deletable.size() && deletable[i]);
        list.m_pListener = listener;
        list.m_nDirection = 1;
        CString text;
        return list.Popup(at.x, at.y, text, width);
    }
    bool PickDateRange(CWnd* parent, CPoint at, std::int64_t* start, std::int64_t* end) override
    {
        CDlgStartEndTimeCtrl picker(parent);
        picker.StartTime = *start;
        picker.EndTime = *end;
        picker.SingleDate = 0;
        // The filter takes whole days: the time of day is not asked for.
        picker.ShowTimeOfDay = false;
        picker.Anchor = at;
        // On cancel the caller's range is left untouched; only OK writes both ends back.
        if (picker.DoModal() != IDOK)
            return false;
        *start = picker.StartTime;
        *end = picker.EndTime;
        return true;
    }
};

std::atomic<IAccountPopups*> g_popups{nullptr};

} // namespace

IAccountPopups* GetAccountPopups()
{
    static ShellPopups shell;
    IAccountPopups* popups = g_popups.load();
    return popups ? popups : &shell;
}

void SetAccountPopups(IAccountPopups* popups)
{
    g_popups = popups;
}
