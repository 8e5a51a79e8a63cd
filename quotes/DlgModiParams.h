// Edits the parameters of one indicator: one label and one edit a parameter.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Static.h"
#include "quotes/FormulaParams.h"

constexpr UINT IDD_MODI_PARAMS = 342;
constexpr UINT IDC_PARAMS_SAVE_DEFAULT = 1009;
constexpr UINT IDC_PARAM_FIRST_EDIT = 201;

class CDlgModiParams : public CDialog {
public:
    explicit CDlgModiParams(CWnd* parent = nullptr);

    CString Formula;  // the indicator's name: its formula sets the least value
    FormulaParamList Params;
    bool SaveAsDefault = false;

    // Runs the dialog on the named indicator's params; true after OK with
    // the edited values in params.
    static bool Edit(CWnd* owner, const CString& formula, FormulaParamList& params, bool& saveAsDefault);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    CFont m_font;
    std::vector<std::unique_ptr<CStatic>> m_labels;
    std::vector<std::unique_ptr<CEdit>> m_edits;
};
