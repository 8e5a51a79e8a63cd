// The indicator catalogue, its defaults and the parameter file.
#include <gtest/gtest.h>

#include "common/Paths.h"
#include "platform/base/Profile.h"
#include "quotes/FormulaCatalogue.h"
#include "tests/common/TestProgramDir.h"

namespace {

// Lists each parameter's value in order, so a whole list can be compared with EXPECT_EQ.
std::vector<double> ValuesOf(const FormulaParamList& params)
{
    std::vector<double> values;
    for (int k = 0; k < params.Count(); ++k)
        values.push_back(params[k].Value);
    return values;
}

// Lists the parameter names in order, for the same kind of comparison.
std::vector<std::string> NamesOf(const FormulaParamList& params)
{
    std::vector<std::string> names;
    for (int k = 0; k < params.Count(); ++k)
        names.push_back(params[k].Name);
    return names;
}

TEST(FormulaCatalogue, DefaultsOfEveryIndicator)
{
    TestProgramDir dir;
    FormulaCatalogue catalogue;
    std::vector<FormulaInfo> none;
    catalogue.GetAll(none);
    EXPECT_TRUE(none.empty());  // GetAll does not fill

    // After a lookup, GetAll lists all 17 indicators in alphabetical order.
    ASSERT_NE(catalogue.Find("MA"), nullptr);
    std::vector<FormulaInfo> all;
    catalogue.GetAll(all);
    std::vector<std::string> order;
    for (const auto& info : all)
        order.push_back(info.Name.ToStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"ASI", "ATR", "CCI", "CR", "DMA", "DMI", "EMA", "KDJ", "MA", "MACD",
                                               "MTM", "PSY", "ROC", "RSI", "VOL", "VR", "WR"}));

    struct Row {
        const char* Name;
        std::vector<std::string> Names;
        std::vector<double> Values;
        int OnMainPane;
    };
    // Names and values are checked separately. For MA and EMA the fourth name is MA40 while its
    // value is 30.
    const std::vector<Row> rows = {
        {"MA", {"MA5", "MA10", "MA20", "MA40", "MA60", "MA90"}, {5, 10, 20, 30, 60, 90}, 1},
        {"EMA", {"MA5", "MA10", "MA20", "MA40", "MA60", "MA90"}, {5, 10, 20, 30, 60, 90}, 1},
        {"VOL", {}, {}, 0},
        {"MACD", {"N1", "N2", "M"}, {26, 12, 9}, 0},
        {"DMI", {"N", "M"}, {14, 6}, 0},
        {"DMA", {"ShortPrd", "LongPrd", "N"}, {10, 50, 10}, 0},
        {"WR", {"N"}, {14}, 0},
        {"CR", {"N1", "N2", "N3", "N4"}, {26, 5, 10, 20}, 0},
        {"VR", {"N1"}, {26}, 0},
        {"ASI", {}, {}, 0},
        {"KDJ", {"N1", "N2", "N3"}, {9, 3, 3}, 0},
        {"RSI", {"N1", "N2", "N3"}, {6, 12, 24}, 0},
        {"CCI", {"N1"}, {14}, 0},
        {"ROC", {"N1", "N2"}, {12, 6}, 0},
        {"MTM", {"N1", "N2"}, {6, 6}, 0},
        {"PSY", {"N1"}, {12}, 0},
        {"ATR", {"N1"}, {14}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const FormulaInfo* info = catalogue.Find(row.Name);
        ASSERT_NE(info, nullptr);
        // Every catalogue entry has Id -1.
        EXPECT_EQ(info->Id, -1);
        EXPECT_EQ(NamesOf(info->Params), row.Names);
        EXPECT_EQ(ValuesOf(info->Params), row.Values);
        EXPECT_EQ(info->OnMainPane, row.OnMainPane);
        EXPECT_TRUE(info->Remark.IsEmpty());
    }
    EXPECT_EQ(catalogue.Find("BOLL"), nullptr);
}

TEST(FormulaCatalogue, ItemsAreFilledFromTheCatalogue)
{
    TestProgramDir dir;
    FormulaCatalogue catalogue;
    std::unique_ptr<CFormulaItem> macd(catalogue.CreateItem("MACD"));
    EXPECT_EQ(macd->Id, -1);
    EXPECT_EQ(macd->Name, "MACD");
    EXPECT_EQ(ValuesOf(macd->Params), (std::vector<double>{26, 12, 9}));
    EXPECT_EQ(macd->OnMainPane, 0);
    EXPECT_EQ(macd->Formula, nullptr);
    EXPECT_EQ(macd->GroupId, 0);
    EXPECT_TRUE(macd->Series.Lines.empty());

    // An unknown name still gives an item, with Id 0 and no parameters.
    std::unique_ptr<CFormulaItem> unknown(catalogue.CreateItem("BOLL"));
    EXPECT_EQ(unknown->Id, 0);
    EXPECT_EQ(unknown->Params.Count(), 0);
}

TEST(FormulaCatalogue, SavedChoicesAreWrittenAndReadBack)
{
    TestProgramDir dir;
    {
        FormulaCatalogue catalogue;
        FormulaParamList params = catalogue.Find("MA")->Params;
        // Saving also updates the catalogue's own entry, as the KDJ read-back shows. The last save
        // of a name replaces the earlier one.
        catalogue.SaveFormulaParams("MA", params);
        catalogue.SaveFormulaParams("KDJ", catalogue.Find("KDJ")->Params);
        FormulaParamList kdj = catalogue.Find("KDJ")->Params;
        kdj[2].Value = 4;
        catalogue.SaveFormulaParams("KDJ", kdj);
        EXPECT_EQ(ValuesOf(catalogue.Find("KDJ")->Params), (std::vector<double>{9, 3, 4}));
    }
    const CString path = FormulaCatalogue::ParamFilePath();
    // Stored as "type#value" pairs, with type 0 for numbers. For example, KDJ 9, 3, 4 becomes
    // "0#9#0#3#0#4".
    EXPECT_EQ(GetPrivateProfileString("MA", "param", "", path), "0#5#0#10#0#20#0#30#0#60#0#90");
    EXPECT_EQ(GetPrivateProfileString("KDJ", "param", "", path), "0#9#0#3#0#4");

    // A new catalogue reads the parameter file, so the saved KDJ values come back.
    FormulaCatalogue fresh;
    EXPECT_EQ(ValuesOf(fresh.Find("KDJ")->Params), (std::vector<double>{9, 3, 4}));
}

TEST(FormulaCatalogue, StoredEntriesThatDoNotFitAreIgnoredWhole)
{
    TestProgramDir dir;
    const CString path = FormulaCatalogue::ParamFilePath();
    // Entries are written here before any catalogue saves, so the config directory has to exist
    // first.
    CreateDirectoryPath(GetModuleDir() + "\\config");
    struct Case {
        const char* Stored;
        std::vector<double> Expected;
    };
    // An entry is used only when its pair count equals the parameter count. Otherwise the KDJ
    // defaults 9, 3, 3 stay. A fitting entry is read with atof, so "2.5" keeps its fraction and
    // "x" becomes 0.
    const std::vector<Case> cases = {
        {"0#7#0#14", {9, 3, 3}},            // two pairs for three parameters
        {"0#7#0#14#0#2#0#1", {9, 3, 3}},    // four pairs
        {"0#7#0#2.5#0#x", {7, 2.5, 0}},     // fits: atof of each value
        {"", {9, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        WritePrivateProfileString("KDJ", "param", c.Stored, path);
        // A new catalogue for each case, so each one reads the line just written.
        FormulaCatalogue catalogue;
        EXPECT_EQ(ValuesOf(catalogue.Find("KDJ")->Params), c.Expected);
    }
}

TEST(FormulaCatalogue, TextParametersTravelAsText)
{
    TestProgramDir dir;
    FormulaParamList params;
    FormulaParam text;
    // Text parameters are stored with type 2 and their text, for example "2#CLOSE".
    text.Type = FORMULA_PARAM_TEXT;
    text.Text = "CLOSE";
    params.Add(text);
    FormulaParam number;
    number.Value = 0.25;
    params.Add(number);
    FormulaCatalogue catalogue;
    catalogue.SaveFormulaParams("WR", params);
    EXPECT_EQ(GetPrivateProfileString("WR", "param", "", FormulaCatalogue::ParamFilePath()), "2#CLOSE#0#0.25");

    // The copy is blanked first, so the read-back proves the text and 0.25 come from the file.
    FormulaParamList loaded = params;
    loaded[0].Text.clear();
    loaded[1].Value = 0;
    FormulaCatalogue::LoadFormulaParams("WR", loaded);
    EXPECT_EQ(loaded[0].Text, "CLOSE");
    EXPECT_EQ(loaded[1].Value, 0.25);
}

}  // namespace
