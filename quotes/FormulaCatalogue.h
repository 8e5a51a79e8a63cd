// The built-in indicators with their parameters, and the user's parameter
// choices in "\config\fmlparams.ini".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "quotes/FormulaItem.h"
#include "quotes/FormulaParams.h"

class FormulaCatalogue {
public:
    // The process-wide catalogue, used on the user-interface thread only.
    static FormulaCatalogue& Instance();

    FormulaCatalogue() = default;
    FormulaCatalogue(const FormulaCatalogue&) = delete;
    FormulaCatalogue& operator=(const FormulaCatalogue&) = delete;

    // Fills the catalogue on first use (defaults, then the stored choices).
    FormulaInfo* Find(const CString& name);
    // A new item filled from the catalogue; Id 0 and no parameters for an
    // unknown name. The caller owns it.
    CFormulaItem* CreateItem(const CString& name);
    // Appends a copy of every entry held, in name order; does not fill.
    void GetAll(std::vector<FormulaInfo>& out) const;
    // Stores the choice in the file, then in the catalogue's entry.
    void SaveFormulaParams(const CString& name, const FormulaParamList& params);
    // Overwrites params with the stored choice when it fits them.
    static void LoadFormulaParams(const CString& name, FormulaParamList& params);

    static CString ParamFilePath();

private:
    void LoadDefaults();
    void Add(const char* name, FormulaParamList params, bool onMainPane);

    std::map<std::string, std::unique_ptr<FormulaInfo>> m_entries;
};
