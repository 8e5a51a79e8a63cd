// The contract picker "选择合约": exchange, main-contract, continuous and
// favourites tabs over the centre's lists. Single choice returns one
// contract; multiple choice edits a list of contracts with check marks.
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "platform/ui/Dialog.h"

class CListCtrl;
class CTabCtrl;

constexpr UINT IDD_SEL_CONTRACT = 343;
constexpr UINT IDC_SEL_PRODUCTS = 1005;
constexpr UINT IDC_SEL_TABS = 1006;
constexpr UINT IDC_SEL_CONTRACTS = 1007;
constexpr UINT IDC_SEL_CHOSEN = 1008;
constexpr UINT IDC_SEL_CLEAR = 1011;
constexpr UINT IDC_SEL_REMOVE = 1012;

class CDlgSelContract : public CDialog {
public:
    explicit CDlgSelContract(CWnd* parent = nullptr);

    DC_Contract ChosenContract;
    std::vector<CString> TabKeys;
    std::vector<DC_Breed> Breeds;
    std::vector<DC_Contract> ShownContracts;
    BYTE ShowMainTabs = 1;
    BYTE ShowUserTab = 1;
    int PickMode = 0;
    std::vector<DC_Contract> SelectedContracts;
    // The check mark of each row of the contract list (multiple choice).
    std::vector<bool> ShownChecks;

    // The user's actions, also reached from the list notifications.
    void SelectTab(int index);
    void ChooseProduct(int index);
    void ClickContract(int index);
    void RemoveChosen();
    void ClearChosen();
    CListCtrl* ProductList() const;
    CListCtrl* ContractList() const;
    CListCtrl* ChosenList() const;
    CTabCtrl* Tabs() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FillChosenList();
    void FillContractRows();
    void SetRowCheck(int index, bool checked);
    int FindSelected(const DC_Contract& contract) const;
    void MoveLeftEdge(CWnd* control, int left);
    void WidenForTabs();
};
