/*
 * Answers the system's private-profile calls over INI text files. Each call loads the whole file
 * into lines under one process-wide recursive lock and finds the first section, then the first
 * key, by case-insensitive name. Writes edit that line list and save it through a temporary file
 * renamed over the original. Reads copy a value, a trimmed default or a NUL-separated list of
 * names into the caller's buffer.
 */
#include "platform/base/Profile.h"

#include "platform/base/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Holds one thread's load, edit and save of a file together against another's; other processes are
// not held out, and only the rename keeps them from seeing half a file.
std::recursive_mutex& ProfileLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The file as lines without their ends, plus the line end it uses so that a
// rewrite keeps it (the system writes CR LF; hand-edited files may use LF).
struct IniFile {
    std::vector<std::string> lines;
    std::string eol = "\r\n";
    bool exists = false;
};

IniFile Load(const char* gbkPath)
{
    IniFile ini;
    FILE* f = OpenFile(gbkPath, "rb");
    if (!f)
        return ini;
    ini.exists = true;
    std::string data;
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    std::fclose(f);
    // The first LF decides the line end: "a\r\nb\n" keeps CR LF, "a\nb" uses LF, and a file
    // without any LF keeps CR LF.
    std::size_t firstLf = data.find('\n');
    if (firstLf != std::string::npos && (firstLf == 0 || data[firstLf - 1] != '\r'))
        ini.eol = "\n";
    std::size_t start = 0;
    // A final line end adds no empty line: "a\nb\n" and "a\nb" both give ["a","b"], and a save
    // writes an end after every line.
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        std::string line = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return ini;
}

// Writes next to the file and renames over it, so a reader in another process
// never sees half a file.
bool Save(const IniFile& ini, const char* gbkPath)
{
    std::string data;
    for (const std::string& line : ini.lines)
        data += line + ini.eol;
    std::string path = NativePath(gbkPath);
    if (path.empty())
        return false;
    // The process id in the name keeps two processes saving the same file from writing into one
    // temporary file.
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close result counts because buffered bytes are written out only then.
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    // On any failure the original file is left untouched.
    std::remove(temp.c_str());
    return false;
}

CString Trimmed(const std::string& text)
{
    CString s(text);
    s.Trim(" \t");
    return s;
}

// The name of a "[section]" line, or nothing for other lines.
std::optional<CString> SectionName(const std::string& line)
{
    CString s = Trimmed(line);
    if (s.IsEmpty() || s[0] != '[')
        return std::nullopt;
    int close = s.Find(']');
    // For "[abc]" the ']' is at 4, so three characters "abc" are taken; a line with '[' and no ']'
    // still counts as a header, named by all that follows.
    return Trimmed(s.Mid(1, close < 0 ? s.GetLength() - 1 : close - 1).ToStdString());
}

bool IsComment(const std::string& line)
{
    CString s = Trimmed(line);
    return !s.IsEmpty() && s[0] == ';';
}

// Splits a "key = value" line; false for lines without '=' and comments.
bool SplitEntry(const std::string& line, CString& key, CString& value)
{
    if (IsComment(line))
        return false;
    // The first '=' splits, so "a=b=c" gives key "a" and value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trimmed(line.substr(0, eq));
    value = Trimmed(line.substr(eq + 1));
    return true;
}

// [first, last) line range of the first section named section (the header
// is at first); nothing when it is absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const IniFile& ini, const char* section)
{
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        auto name = SectionName(ini.lines[i]);
        // Only the first match counts: a later section of the same name is never read, changed or
        // deleted.
        if (!name || name->CompareNoCase(section) != 0)
            continue;
        std::size_t end = i + 1;
        // A section runs to the next header line, so blank and comment lines before that header
        // belong to it.
        while (end < ini.lines.size() && !SectionName(ini.lines[end]))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniFile& ini, std::pair<std::size_t, std::size_t> range, const char* key)
{
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
        CString k, v;
        if (SplitEntry(ini.lines[i], k, v) && k.CompareNoCase(key) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<CString> ReadValue(const char* section, const char* key, const char* gbkPath)
{
    IniFile ini = Load(gbkPath);
    auto range = FindSection(ini, section);
    if (!range)
        return std::nullopt;
    auto line = FindKey(ini, *range, key);
    if (!line)
        return std::nullopt;
    CString k, v;
    SplitEntry(ini.lines[*line], k, v);
    // Quotes go only when both ends carry one; "\"x" stays as it is.
    if (v.GetLength() >= 2 && v[0] == '"' && v[v.GetLength() - 1] == '"')
        v = v.Mid(1, v.GetLength() - 2);
    return v;
}

// Section names, or the key names of one section.
std::vector<CString> ReadNames(const char* section, const char* gbkPath)
{
    IniFile ini = Load(gbkPath);
    std::vector<CString> names;
    if (!section) {
        for (const std::string& line : ini.lines)
            if (auto name = SectionName(line))
                names.push_back(*name);
        return names;
    }
    auto range = FindSection(ini, section);
    // An absent section gives an empty list.
    for (std::size_t i = range ? range->first + 1 : 0; range && i < range->second; ++i) {
        CString k, v;
        if (SplitEntry(ini.lines[i], k, v))
            names.push_back(k);
    }
    return names;
}

// Copies a NUL-separated list; when it does not fit, the buffer still ends in
// two NULs and the result is size - 2, as the system does.
DWORD CopyNames(const std::vector<CString>& names, char* buffer, DWORD size)
{
    if (size < 2) {
        if (size == 1)
            buffer[0] = '\0';
        return 0;
    }
    DWORD pos = 0;
    for (const CString& name : names) {
        DWORD len = static_cast<DWORD>(name.GetLength());
        // With size 10 and names "ab" and "cdefgh": "ab" takes 3 bytes, then 3 + 6 + 2 > 10, so
        // fit is 5, "cdefg" is copied, bytes 8 and 9 are NUL and 8 is returned.
        if (pos + len + 2 > size) {
            DWORD fit = size - 2 - pos;
            std::memcpy(buffer + pos, name.GetString(), fit);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, name.GetString(), len + 1);
        pos += len + 1;
    }
    // The extra NUL ends the list; an empty list still leaves two NULs.
    buffer[pos] = '\0';
    if (pos == 0)
        buffer[1] = '\0';
    return pos;
}

DWORD CopyValue(const CString& value, char* buffer, DWORD size)
{
    // Size is above zero here, since the caller returns early on zero; a longer value is cut to
    // size - 1 bytes and that length is returned.
    DWORD len = std::min(static_cast<DWORD>(value.GetLength()), size - 1);
    std::memcpy(buffer, value.GetString(), len);
    buffer[len] = '\0';
    return len;
}

bool DeleteSection(IniFile& ini, const char* section)
{
    auto range = FindSection(ini, section);
    if (!range)
        return false;
    // Removes the header through the line before the next header, comments and blank lines
    // included.
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(range->second));
    return true;
}

bool DeleteKey(IniFile& ini, const char* section, const char* key)
{
    auto range = FindSection(ini, section);
    auto line = range ? FindKey(ini, *range, key) : std::nullopt;
    if (!line)
        return false;
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return true;
}

void SetKey(IniFile& ini, const char* section, const char* key, const char* value)
{
    std::string entry = std::string(key) + "=" + value;
    auto range = FindSection(ini, section);
    if (!range) {
        // A new section goes at the end of the file.
        ini.lines.push_back("[" + std::string(section) + "]");
        ini.lines.push_back(entry);
        return;
    }
    if (auto line = FindKey(ini, *range, key)) {
        ini.lines[*line] = entry;
        return;
    }
    // After the section's last entry, so the blank lines and comments that
    // lead into the next section stay in front of it.
    std::size_t at = range->first + 1;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        CString k, v;
        if (SplitEntry(ini.lines[i], k, v))
            at = i + 1;
    }
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* gbkPath)
{
    if (!buffer || size == 0)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(ProfileLock());
    // A null section lists the section names; a null key lists the keys of that section.
    if (!section || !key)
        return CopyNames(ReadNames(section, gbkPath), buffer, size);
    if (auto value = ReadValue(section, key, gbkPath))
        return CopyValue(*value, buffer, size);
    CString fallback(defaultValue);
    // Trailing blanks of the default are dropped.
    fallback.TrimRight(' ');
    return CopyValue(fallback, buffer, size);
}

CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                const char* gbkPath)
{
    std::lock_guard<std::recursive_mutex> guard(ProfileLock());
    // This form lists no names: a null section or key gives the default.
    if (section && key) {
        if (auto value = ReadValue(section, key, gbkPath))
            return *value;
    }
    CString fallback(defaultValue);
    fallback.TrimRight(' ');
    return fallback;
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* gbkPath)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    std::optional<CString> value;
    {
        std::lock_guard<std::recursive_mutex> guard(ProfileLock());
        value = ReadValue(section, key, gbkPath);
    }
    // An empty value counts as missing, as with the system.
    if (!value || value->IsEmpty())
        return static_cast<UINT>(defaultValue);
    const char* text = value->GetString();
    char* end = nullptr;
    long long number = std::strtoll(text, &end, 10);
    // Only text that does not start with a number gives 0 rather than the default: "abc" gives 0,
    // "12abc" gives 12, and "-1" becomes 4294967295.
    return end == text ? 0u : static_cast<UINT>(number);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* gbkPath)
{
    if (!section)
        return (!key && !value) ? TRUE : FALSE;   // the system's "flush the cache" call
    std::lock_guard<std::recursive_mutex> guard(ProfileLock());
    IniFile ini = Load(gbkPath);
    // Setting always rewrites the file; deleting an absent section or key writes nothing and still
    // answers TRUE.
    bool changed = true;
    if (!key)
        changed = DeleteSection(ini, section);
    else if (!value)
        changed = DeleteKey(ini, section, key);
    else
        SetKey(ini, section, key, value);
    if (!changed)
        return TRUE;
    // A file that does not exist yet loads as no lines and is created by this save.
    return Save(ini, gbkPath) ? TRUE : FALSE;
}
