/*
 * Builds the object-store names of a contract's minute, day and tick history files and of a date's
 * main-contracts list, and reads local copies of files whole. PartsOf supplies the exchange,
 * series and two-character month that the three contract names share. Each builder formats its
 * name and passes it through IsSafeHistoryObjectName, so a name that fails the check comes back
 * empty. HistoryCachePath checks again before turning a name into a path below the program's data
 * folder, so a name that fails the check never becomes a file path.
 */
#include "marketdata/HistoryFiles.h"

#include <cstring>

#include "common/Paths.h"
#include "marketdata/SeriesCode.h"
#include "platform/base/CFile.h"

namespace {

// True for a non-empty path part made only of letters, digits, '_', '-' and '.', other than "."
// and "..". For example "a.b" passes, while "" (from "dig//x" or a trailing slash) and ".." fail.
// A part therefore can hold neither a colon nor a backslash, and cannot climb out of the data
// folder.
bool IsPlainPart(const char* begin, const char* end)
{
    if (begin == end || (end - begin == 1 && *begin == '.') || (end - begin == 2 && begin[0] == '.' && begin[1] == '.'))
        return false;
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    }
    return true;
}

// The three texts every contract object name is built from.
struct NameParts {
    CString Exchange;
    CString Series;
    CString MonthOfYear;
};

// Fails without a breed or an exchange, and for a month under two characters, since MonthOfYear is
// its last two. strnlen keeps each read within its fixed-size field even when the field has no
// terminator.
bool PartsOf(const DC_Contract& contract, NameParts* out)
{
    if (!contract.Breed || !contract.Breed->Exchange)
        return false;
    const std::size_t monthLength = strnlen(contract.Month, sizeof(contract.Month));
    if (monthLength < 2)
        return false;
    const CString month(contract.Month, static_cast<int>(monthLength));
    out->Exchange = CString(contract.Breed->Exchange->Code,
                            static_cast<int>(strnlen(contract.Breed->Exchange->Code, sizeof(contract.Breed->Exchange->Code))));
    const CString breedCode(contract.Breed->Code,
                            static_cast<int>(strnlen(contract.Breed->Code, sizeof(contract.Breed->Code))));
    out->Series = MakeSeriesCode(breedCode, month);
    out->MonthOfYear = month.Right(2);
    return true;
}

CString Checked(const CString& name)
{
    return IsSafeHistoryObjectName(name) ? name : CString();
}

}  // namespace

CString MinuteObjectName(const DC_Contract& contract, int date)
{
    NameParts p;
    if (!PartsOf(contract, &p))
        return {};
    CString name;
    // The folder is the year and month of the yyyymmdd date, date / 10000 and date / 100 % 100,
    // zero-padded to four and two digits.
    name.Format("%s/%s/%s/%04d%02d/%s_%s_%s.1m", "dig", p.Exchange.GetString(), p.Series.GetString(), date / 10000,
                date / 100 % 100, p.Exchange.GetString(), p.Series.GetString(), p.MonthOfYear.GetString());
    return Checked(name);
}

CString DayObjectName(const DC_Contract& contract)
{
    NameParts p;
    if (!PartsOf(contract, &p))
        return {};
    CString name;
    name.Format("%s/%s/%s/%s_%s_%s.day", "dig", p.Exchange.GetString(), p.Series.GetString(), p.Exchange.GetString(),
                p.Series.GetString(), p.MonthOfYear.GetString());
    return Checked(name);
}

CString TickObjectName(const DC_Contract& contract, int date)
{
    NameParts p;
    if (!PartsOf(contract, &p))
        return {};
    CString name;
    name.Format("%s/%s/%s/%s/%d.tick", "dig", p.Exchange.GetString(), p.Series.GetString(),
                p.MonthOfYear.GetString(), date);
    return Checked(name);
}

CString MainContractsObjectName(int date)
{
    CString name;
    name.Format("dig/Contract/%d/%d.main", date / 10000, date);
    return Checked(name);
}

bool IsSafeHistoryObjectName(const CString& object)
{
    const char* text = object.GetString();
    const std::size_t length = static_cast<std::size_t>(object.GetLength());
    // Requires at least one character after "dig/". Comparing strlen with the stored length
    // rejects a name with an embedded NUL, whose tail the part check would never see.
    if (length < 5 || std::strncmp(text, "dig/", 4) != 0 || std::strlen(text) != length)
        return false;
    const char* begin = text;
    const char* end = text + length;
    // Each '/' or the end of the text closes a part, which must pass IsPlainPart. The loop returns
    // only at the end of the text or at the first bad part.
    for (const char* p = begin;; ++p) {
        if (p == end || *p == '/') {
            if (!IsPlainPart(begin, p))
                return false;
            if (p == end)
                return true;
            begin = p + 1;
        }
    }
}

CString HistoryCachePath(const CString& object)
{
    if (!IsSafeHistoryObjectName(object))
        return {};
    CString relative = object;
    relative.Replace('/', '\\');
    return GetModuleDir() + "\\data\\" + relative;
}

namespace {

// Room for the length the file has when opened, then chunks for whatever it
// has grown by meanwhile.
template <class Bytes>
bool ReadWhole(const CString& path, Bytes* out)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
        return false;
    // out is cleared only after a successful open, so a file that cannot be opened leaves it
    // untouched.
    out->clear();
    out->reserve(static_cast<std::size_t>(file.GetLength()));
    unsigned char chunk[16384];
    for (UINT n; (n = file.Read(chunk, sizeof(chunk))) > 0;)
        out->insert(out->end(), chunk, chunk + n);
    return true;
}

}  // namespace

bool ReadLocalFile(const CString& path, std::vector<unsigned char>* out)
{
    return ReadWhole(path, out);
}

bool ReadLocalFile(const CString& path, MappedVector<unsigned char>* out)
{
    return ReadWhole(path, out);
}
