// The drop-down list under the trade panel's contract edit: contracts whose
// trading code starts with the typed text, chosen with the mouse or the arrow
// keys and Enter, and handed to the panel by key.
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "include/ITradePanel.h"
#include "platform/ui/Dialog.h"

class CDlgContractList : public CDialog {
public:
    CDlgContractList();

    void Filter(CString text);
    // Loads the contracts again, under the names of the market's date now,
    // and filters them by the text last given.
    void Reload();
    void MoveUp();
    void MoveDown();
    BOOL PreTranslateMessage(MSG* msg) override;

    // Set by the panel before the window is created.
    CWnd* m_pEdit = nullptr;
    ITradePanel* m_pPanel = nullptr;

    const std::vector<DC_Contract>& Shown() const { return m_shown; }
    const std::vector<DC_Contract>& AllContracts() const { return m_contracts; }
    int Selected() const { return m_nSelected; }
    int FirstRow() const { return m_nFirstRow; }
    int VisibleRows() const { return m_nVisibleRows; }
    void SetVisibleRows(int rows) { m_nVisibleRows = rows; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    void LoadContracts();
    void Choose(int index);
    void Draw(CDC* dc);

    std::vector<DC_Contract> m_contracts;
    std::vector<DC_Contract> m_shown;
    CString m_filter;
    std::vector<RECT> m_rows;
    int m_nSelected = 0;
    int m_nFirstRow = 0;
    int m_nVisibleRows = 5;
};
