#include "quotes/SortDlg.h"

#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/Resources.h"

namespace {

constexpr UINT_PTR PROGRESS_TIMER = 1;
constexpr UINT PROGRESS_MS = 100;

void RegisterSortTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_SORT_PROGRESS;
    dialog.cx = 148;
    dialog.cy = 14;
    dialog.style = WS_POPUP;
    dialog.items = {{"msctls_progress32", IDC_SORT_PROGRESS, "", 0, 0, 147, 14, 0, 0}};
    RegisterDialogTemplate(dialog);
}

}  // namespace

CSortDlg::CSortDlg(CWnd* parent) : CDialog((RegisterSortTemplate(), IDD_SORT_PROGRESS), parent)
{
    InitializeCriticalSection(&Lock);
}

CSortDlg::~CSortDlg()
{
    // Quotes may still arrive until the subscriptions end; they must find
    // the lock and the set alive.
    UnsubscribeAll();
    DeleteCriticalSection(&Lock);
}

void CSortDlg::AddContracts(const std::vector<DC_Contract>& contracts)
{
    SortContracts.insert(SortContracts.end(), contracts.begin(), contracts.end());
}

int CSortDlg::OnQuote(int, const DC_ContractQuote* quote)
{
    if (Done || !quote)
        return 0;
    CScopeLock guard(Lock);
    if (!Done)
        ReadyKeys.insert(quote->Contract.Key);
    return 0;
}

BOOL CSortDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A subscription the centre refuses brings no quote; waiting for one
    // would keep the bar up for ever, so it counts as accounted for and the
    // sort goes on with the snapshot at hand.
    for (const DC_Contract& contract : SortContracts) {
        Subscribe(&contract);
        CScopeLock guard(Lock);
        ReadyKeys.insert(contract.Key);
    }
    CenterWindow();
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_SORT_PROGRESS)))
        bar->SetRange(0, 100);
    SetTimer(PROGRESS_TIMER, PROGRESS_MS);
    return TRUE;
}

void CSortDlg::OnTimer(UINT_PTR id)
{
    {
        CScopeLock guard(Lock);
        // Rows of one contract count once: its key can be ready only once.
        std::set<std::string> wanted;
        for (const DC_Contract& contract : SortContracts)
            wanted.insert(contract.Key);
        if (ReadyKeys.size() >= wanted.size()) {
            Done = 1;
            EndDialog(IDOK);
        } else if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_SORT_PROGRESS))) {
            bar->SetPos(static_cast<int>(ReadyKeys.size() * 100.0 / wanted.size()));
        }
    }
    CDialog::OnTimer(id);
}
