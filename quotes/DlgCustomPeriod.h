// Edits the list of extra chart periods (kind, count).
#pragma once

#include <vector>

#include "platform/ui/Dialog.h"
#include "widgets/PeriodListIni.h"

constexpr UINT IDD_CUSTOM_PERIOD = 351;
constexpr UINT IDC_PERIOD_COUNT = 1000;
constexpr UINT IDC_PERIOD_LIST = 1005;
constexpr UINT IDC_PERIOD_UNIT = 1017;
constexpr UINT IDC_PERIOD_ADD = 1011;
constexpr UINT IDC_PERIOD_DELETE = 1012;

class CDlgCustomPeriod : public CDialog {
public:
    explicit CDlgCustomPeriod(CWnd* parent = nullptr);

    std::vector<PeriodPair> Periods;

    // "添加": false (with its message) when the count or the pair is refused.
    bool AddPeriod();
    void DeleteSelected();

    // Makes this dialog the shell's custom-period editor.
    static void Install();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
