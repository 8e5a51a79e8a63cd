/*
 * Keeps one registry of indicators by name, each with its default parameters and whether it draws
 * on the main pane. Find fills the registry on first use: first the defaults, then each entry's
 * list overlaid with the one saved in the parameter file. CreateItem copies an entry into a new
 * item, or gives an item with Id 0 and only the name when none matches. SaveFormulaParams writes a
 * list in the same text form that LoadFormulaParams reads back, and updates the registry entry
 * too.
 */
#include "quotes/FormulaCatalogue.h"

#include <cstdlib>

#include "common/Paths.h"
#include "common/StringSplit.h"
#include "platform/base/Profile.h"

namespace {

const char* const kParamKey = "param";
constexpr int kMaxParamText = 1024;

// Builds the list in the order given, each parameter carrying its name and value.
FormulaParamList NamedParams(std::initializer_list<std::pair<const char*, double>> values)
{
    FormulaParamList list;
    for (const auto& [name, value] : values) {
        FormulaParam param;
        param.Name = name;
        param.Value = value;
        list.Add(param);
    }
    return list;
}

// N is deduced from the array, so the count passed always matches the values.
template <std::size_t N>
FormulaParamList Numbered(const double (&values)[N])
{
    return MakeNumberedParams(static_cast<int>(N), values);
}

// Each parameter becomes its type number and value, and every item is joined by '#'. For example,
// two numeric parameters 26 and 5 give "t#26#t#5", where t is the type number. %g prints 26.0 as
// "26".
CString ParamText(const FormulaParamList& params)
{
    CString text;
    for (int k = 0; k < params.Count(); ++k) {
        const FormulaParam& param = params[k];
        CString value;
        if (param.Type == FORMULA_PARAM_TEXT)
            value = param.Text.c_str();
        else
            value.Format("%g", param.Value);
        text.AppendFormat("%d#%s#", param.Type, value.GetString());
    }
    // Only the trailing separator is cut, so the text splits into exactly two pieces per
    // parameter.
    text.TrimRight('#');
    return text;
}

}  // namespace

FormulaCatalogue& FormulaCatalogue::Instance()
{
    static FormulaCatalogue catalogue;
    return catalogue;
}

CString FormulaCatalogue::ParamFilePath()
{
    return GetModuleDir() + "\\config\\fmlparams.ini";
}

// A second Add of the same name replaces the earlier entry.
void FormulaCatalogue::Add(const char* name, FormulaParamList params, bool onMainPane)
{
    auto info = std::make_unique<FormulaInfo>();
    info->Name = name;
    info->Params = std::move(params);
    info->OnMainPane = onMainPane ? 1 : 0;
    m_entries[name] = std::move(info);
}

void FormulaCatalogue::LoadDefaults()
{
    // "MA40" has stood for a 30-bar average from the start; users know it so.
    auto averages = [] {
        return NamedParams({{"MA5", 5}, {"MA10", 10}, {"MA20", 20}, {"MA40", 30}, {"MA60", 60}, {"MA90", 90}});
    };
    Add("MA", averages(), true);
    Add("EMA", averages(), true);
    Add("VOL", FormulaParamList(), false);
    Add("MACD", NamedParams({{"N1", 26}, {"N2", 12}, {"M", 9}}), false);
    Add("DMI", NamedParams({{"N", 14}, {"M", 6}}), false);
    Add("DMA", NamedParams({{"ShortPrd", 10}, {"LongPrd", 50}, {"N", 10}}), false);
    Add("WR", NamedParams({{"N", 14}}), false);
    Add("CR", Numbered({26.0, 5.0, 10.0, 20.0}), false);
    Add("VR", Numbered({26.0}), false);
    Add("ASI", FormulaParamList(), false);
    Add("KDJ", Numbered({9.0, 3.0, 3.0}), false);
    Add("RSI", Numbered({6.0, 12.0, 24.0}), false);
    Add("CCI", Numbered({14.0}), false);
    Add("ROC", Numbered({12.0, 6.0}), false);
    Add("MTM", Numbered({6.0, 6.0}), false);
    Add("PSY", Numbered({12.0}), false);
    Add("ATR", Numbered({14.0}), false);
}

FormulaInfo* FormulaCatalogue::Find(const CString& name)
{
    // Saved lists are read only here, once, so the file is read only on the first lookup.
    if (m_entries.empty()) {
        LoadDefaults();
        for (auto& [key, info] : m_entries)
            LoadFormulaParams(info->Name, info->Params);
    }
    auto it = m_entries.find(name.ToStdString());
    return it == m_entries.end() ? nullptr : it->second.get();
}

CFormulaItem* FormulaCatalogue::CreateItem(const CString& name)
{
    auto* item = new CFormulaItem;
    const FormulaInfo* info = Find(name);
    if (!info) {
        item->Id = 0;
        item->Name = name;
        return item;
    }
    item->Id = info->Id;
    item->Name = info->Name;
    item->Params = info->Params;
    item->OnMainPane = info->OnMainPane;
    item->Remark = info->Remark;
    return item;
}

void FormulaCatalogue::GetAll(std::vector<FormulaInfo>& out) const
{
    for (const auto& [key, info] : m_entries)
        out.push_back(*info);
}

void FormulaCatalogue::SaveFormulaParams(const CString& name, const FormulaParamList& params)
{
    // A fresh program folder may not have its configuration folder yet.
    CreateDirectoryPath(GetModuleDir() + "\\config");
    WritePrivateProfileString(name, kParamKey, ParamText(params), ParamFilePath());
    if (FormulaInfo* info = Find(name))
        info->Params = params;
}

void FormulaCatalogue::LoadFormulaParams(const CString& name, FormulaParamList& params)
{
    char buffer[kMaxParamText] = {};
    // A missing section or key yields the empty default, and the defaults then stay as they are.
    GetPrivateProfileString(name, kParamKey, "", buffer, sizeof buffer, ParamFilePath());
    CString text = buffer;
    if (text.IsEmpty())
        return;
    CStringArray pieces;
    SplitString(text, pieces, '#', true);
    // A list that does not fit the indicator's parameters is ignored whole.
    if (params.Count() <= 0 || pieces.GetSize() != 2 * params.Count())
        return;
    for (int k = 0; k < params.Count(); ++k) {
        const CString& type = pieces[2 * k];
        const CString& value = pieces[2 * k + 1];
        // A piece of type "2" fills the text. Every other type is parsed with atof, which gives 0
        // for text that is not a number.
        if (type == "2")
            params[k].Text = value.ToStdString();
        else
            params[k].Value = std::atof(value);
    }
}
