// The small modal bar shown before the quote table sorts by a quote column:
// it subscribes every row's contract and closes by itself once each one has
// a quote (or a known snapshot), so the sort sees fresh values.
#pragma once

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "common/QuoteDataClient.h"
#include "platform/base/Sync.h"
#include "platform/ui/Dialog.h"

constexpr UINT IDD_SORT_PROGRESS = 349;
constexpr UINT IDC_SORT_PROGRESS = 1018;

class CSortDlg : public CDialog, public CQuoteDataClient {
public:
    explicit CSortDlg(CWnd* parent = nullptr);
    ~CSortDlg() override;

    void AddContracts(const std::vector<DC_Contract>& contracts);
    int OnQuote(int reserved, const DC_ContractQuote* quote) override;

    std::atomic<BYTE> Done{0};
    std::vector<DC_Contract> SortContracts;
    std::set<std::string> ReadyKeys;
    CRITICAL_SECTION Lock;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
};
