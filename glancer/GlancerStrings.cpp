/*
 * Maps the painter's string ids to their GBK texts. The map is built once, on the first lookup.
 */
#include "glancer/GlancerStrings.h"

#include <map>

namespace {

const std::map<unsigned, const char*>& Table()
{
    static const std::map<unsigned, const char*> table = {
        {10101, "卖(5)"}, {10102, "卖(4)"}, {10103, "卖(3)"}, {10104, "卖(2)"}, {10105, "卖(1)"},
        {10106, "买(1)"}, {10107, "买(2)"}, {10108, "买(3)"}, {10109, "买(4)"}, {10110, "买(5)"},
        {10125, "委比"},  {10127, "外盘"},  {10128, "内盘"},  {10129, "最新"},  {10130, "结算"},
        {10131, "涨跌"},  {10132, "昨结"},  {10133, "幅度"},  {10134, "今开"},  {10135, "总量"},
        {10136, "最高"},  {10137, "增量"},  {10138, "最低"},  {10139, "持仓"},  {10140, "量比"},
        {10162, "委差"},  {10182, "多开"},  {10183, "多平"},  {10184, "多换"},  {10185, "空开"},
        {10186, "空平"},  {10187, "空换"},
    };
    return table;
}

} // namespace

CString LoadResString(unsigned id)
{
    auto it = Table().find(id);
    // An unknown id gives an empty string. A found text is returned as a new CString, so callers
    // may change it without touching the table's literals.
    return it == Table().end() ? CString() : CString(it->second);
}
