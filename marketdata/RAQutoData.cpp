#include "marketdata/RAQutoData.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "marketdata/Gunzip.h"
#include "marketdata/SeriesCode.h"
#include "marketdata/ShortKey.h"
#include "platform/base/Clock.h"
#include "platform/base/Thread.h"

namespace {

constexpr std::size_t kMaxLineKey = 64;
// The line index starts with this many slots and doubles before it is half full.
constexpr std::size_t kFirstIndexSize = 64;

void QueueText(CQuoteConnection& connection, const char* command, const std::string& payload)
{
    connection.Send(new WQ_Pacakge(payload.data(), static_cast<int>(payload.size()), command, "TXT"));
}

std::string ComposeKey(const char* exchange, const char* breed, const char* month)
{
    std::string key;
    key.reserve(15);
    key.append(exchange ? exchange : "").append(1, ' ');
    key.append(breed ? breed : "").append(1, ' ');
    key.append(month ? month : "");
    return key;
}

// A subscription line as the first fields of a quote line lie in a batch once
// it is cut: each separator a NUL.
std::string CutLineOf(std::string_view line)
{
    std::string cut(line);
    std::replace(cut.begin(), cut.end(), '|', '\0');
    return cut;
}

// Fields 1 to 3 of a scanned quote line as they lie in the text, each ended
// by a NUL as in a cut line: the bytes from field 1 up to the separator
// before field 4. Empty when the line is not a quote line or its key does
// not fit (the length LineKeyOf allows).
std::string_view CutLineKey(const QuoteLineText& line)
{
    if (!line.Key)
        return std::string_view();
    std::size_t length = static_cast<std::size_t>(line.Rest - line.Key - 1);
    if (length + 1 >= kMaxLineKey)
        return std::string_view();
    return std::string_view(line.Key, length);
}

// "exchange|series|month" of a 40-field line into buffer; false when it does
// not fit. The split left fields 1 to 3 side by side, each ended by the NUL
// that replaced its separator: one copy, and those two NULs become '|'.
bool LineKeyOf(char* const* fields, char* buffer, std::size_t& length)
{
    length = static_cast<std::size_t>(fields[4] - fields[1] - 1);
    if (length + 1 >= kMaxLineKey)
        return false;
    std::memcpy(buffer, fields[1], length);
    buffer[fields[2] - fields[1] - 1] = '|';
    buffer[fields[3] - fields[1] - 1] = '|';
    buffer[length] = '\0';
    return true;
}

}  // namespace

CRAQutoData* CRAQutoData::Instance()
{
    static CRAQutoData session;
    return &session;
}

CRAQutoData::CRAQutoData()
{
    InitializeCriticalSection(&m_lock);
    m_connection.SetReceiver(this);
}

CRAQutoData::~CRAQutoData()
{
    m_connection.Close();
    DeleteCriticalSection(&m_lock);
}

CRLTRoter* CRAQutoData::Router() const
{
    CRLTRoter* router = m_router.load();
    return router ? router : CRLTRoter::Instance();
}

std::string CRAQutoData::SubscriptionLine(const DC_Contract& contract)
{
    if (!contract.Breed)
        return std::string();
    const char* exchange = contract.Breed->Exchange ? contract.Breed->Exchange->Code : "";
    CString series = MakeSeriesCode(contract.Breed->Code, contract.Month);
    std::size_t monthLength = strnlen(contract.Month, sizeof(contract.Month));
    std::size_t monthFrom = monthLength > 2 ? monthLength - 2 : 0;
    CString line;
    line.Format("%.*s|%s|%.*s\n", static_cast<int>(sizeof(DC_Exchange::Code)), exchange, series.GetString(),
                static_cast<int>(monthLength - monthFrom), contract.Month + monthFrom);
    line.Trim();
    return line.ToStdString();
}

int CRAQutoData::Connect(const CString& address, int port)
{
    m_connection.SetReceiver(this);
    if (m_connection.Connect(address, port) != 0)
        return -1;
    std::vector<std::string> lines = RouterLines();
    for (const std::string& line : OtherLines()) {
        if (!std::binary_search(lines.begin(), lines.end(), line))
            lines.push_back(line);
    }
    for (const std::string& line : lines)
        QueueText(m_connection, "HQDY", line);
    return 0;
}

void CRAQutoData::Login(const CString& token)
{
    QueueText(m_connection, "YHDL", token.ToStdString());
}

CString CRAQutoData::RequestContractList()
{
    // Each request waits for its own answer: a list that failed to load must
    // not come back at once on every retry.
    {
        CScopeLock lock(m_lock);
        m_listReceived.store(false);
        m_contractList.Empty();
    }
    QueueText(m_connection, "HYLB", std::string());
    DWORD start = GetTickCount();
    for (;;) {
        if (m_listReceived.load()) {
            CScopeLock lock(m_lock);
            return m_contractList;
        }
        if (GetTickCount() - start >= kContractListWaitMs)
            return CString();
        Sleep(kContractListPollMs);
    }
}

void CRAQutoData::RequestDayQuotes(const DC_Contract* contract)
{
    if (!contract || !contract->Breed)
        return;
    QueueText(m_connection, "DRMX", SubscriptionLine(*contract) + "\n");
}

void CRAQutoData::Subscribe(const DC_Contract* contract, const int* requester)
{
    if (!contract || !contract->Breed || !requester)
        return;
    std::string line = SubscriptionLine(*contract);
    bool streaming = false;
    {
        CScopeLock lock(m_lock);
        auto [it, added] = m_lineMap.try_emplace(line);
        LineEntry& entry = it->second;
        if (added)
            IndexLine(it->first, entry);
        streaming = entry.Router || entry.Other;
        entry.Contract = *contract;
        const char* exchange = contract->Breed->Exchange ? contract->Breed->Exchange->Code : "";
        entry.ContractKey = ComposeKey(exchange, contract->Breed->Code, contract->Month);
        if (*requester == CRLTRoter::kRequesterId)
            entry.Router = true;
        else
            entry.Other = true;
    }
    // Another requester joining a line the server already streams asks for
    // nothing: a new subscription answers with the newest quote only, and
    // the quotes pushed since the last batch would never arrive. The router
    // asks again on purpose (its quotes were reset).
    if (streaming && *requester != CRLTRoter::kRequesterId)
        return;
    QueueText(m_connection, "HQDY", line);
}

void CRAQutoData::Unsubscribe(const DC_Contract* contract, const int* requester)
{
    if (!contract || !contract->Breed || !requester)
        return;
    std::string line = SubscriptionLine(*contract);
    bool release = true;
    {
        CScopeLock lock(m_lock);
        auto it = m_lineMap.find(line);
        if (it != m_lineMap.end()) {
            if (*requester == CRLTRoter::kRequesterId)
                it->second.Router = false;
            release = !it->second.Other;
        }
    }
    if (release)
        QueueText(m_connection, "HQTD", line + "\n");
}

std::vector<std::string> CRAQutoData::RouterLines() const
{
    std::vector<std::string> lines;
    {
        CScopeLock lock(m_lock);
        for (const auto& [line, entry] : m_lineMap) {
            if (entry.Router)
                lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> CRAQutoData::OtherLines() const
{
    std::vector<std::string> lines;
    {
        CScopeLock lock(m_lock);
        for (const auto& [line, entry] : m_lineMap) {
            if (entry.Other)
                lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string CRAQutoData::ContractKeyOfLine(const char* lineKey, char* const* fields) const
{
    {
        CScopeLock lock(m_lock);
        if (const LineEntry* entry = FindLine(lineKey ? lineKey : ""))
            return ComposeKey(fields[1], entry->Contract.Breed->Code, entry->Contract.Month);
    }
    return ComposeKey(fields[1], fields[2], fields[3]);
}

// Under the lock, for a line not yet indexed.
void CRAQutoData::IndexLine(const std::string& line, const LineEntry& entry)
{
    auto place = [](std::vector<IndexSlot>& index, IndexSlot&& slot) {
        std::size_t mask = index.size() - 1;
        std::size_t i = slot.Hash & mask;
        while (index[i].Entry)
            i = (i + 1) & mask;
        index[i] = std::move(slot);
    };
    // The line map already holds the new line.
    if (m_lineMap.size() * 2 > m_lineIndex.size()) {
        std::vector<IndexSlot> bigger(m_lineIndex.empty() ? kFirstIndexSize : m_lineIndex.size() * 2);
        for (IndexSlot& slot : m_lineIndex) {
            if (slot.Entry)
                place(bigger, std::move(slot));
        }
        m_lineIndex.swap(bigger);
    }
    std::string cut = CutLineOf(line);
    std::uint64_t hash = ShortKeyHash(cut);
    place(m_lineIndex, IndexSlot{hash, &entry, std::move(cut)});
}

// Under the lock.
const CRAQutoData::LineEntry* CRAQutoData::FindLine(std::string_view line) const
{
    std::string cut = CutLineOf(line);
    return FindCutLine(cut, ShortKeyHash(cut));
}

// Under the lock.
const CRAQutoData::LineEntry* CRAQutoData::FindCutLine(std::string_view cutLine, std::uint64_t hash) const
{
    if (m_lineIndex.empty())
        return nullptr;
    std::size_t mask = m_lineIndex.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexSlot& slot = m_lineIndex[i];
        if (!slot.Entry)
            return nullptr;
        if (slot.Hash == hash && SameShortKey(slot.CutLine, cutLine))
            return slot.Entry;
    }
}

void CRAQutoData::OnPackage(WQ_Pacakge* packet)
{
    std::unique_ptr<WQ_Pacakge> owned(packet);
    if (!packet)
        return;
    if (packet->IsType("GZIP"))
        HandleQuoteBatch(*packet);
    else if (packet->IsType("TXT"))
        HandleText(*packet);
}

void CRAQutoData::OnBroken(const char* reason)
{
    if (IQuoteSessionHost* host = m_host.load())
        host->NotifyConnectionLost(reason);
}

void CRAQutoData::HandleQuoteBatch(const WQ_Pacakge& packet)
{
    if (packet.Length <= 0 || !(packet.IsCommand("HQDY") || packet.IsCommand("DRMX")))
        return;
    if (packet.IsCommand("HQDY")) {
        GunzipBuffer inflated;
        Gunzip(packet.Payload, static_cast<unsigned>(packet.Length), &inflated);
        std::unique_ptr<char[]> text(inflated.Data);
        if (text && inflated.Length > 0)
            RoutePushedLines(text.get());
        return;
    }
    // A day's quotes come as one batch of tens of thousands of lines (some
    // megabytes of text and of lines), once at the start and again after a
    // replay: on pages of their own, given back when done, rather than left
    // at the top of this thread's heap.
    MappedVector<char> text;
    if (!GunzipToPages(packet.Payload, static_cast<std::size_t>(packet.Length), &text) || text.empty())
        return;
    text.push_back('\0');
    int count = SplitQuoteLines(text.data(), m_lines);
    ApplyDayQuotes(count);
    MappedVector<QuoteLineRec>().swap(m_lines);
}

// A pushed batch is scanned, resolved and routed a group of lines at a
// time: the group's text and keys stay in the nearest cache from the scan to
// the reading of the lines in the stores, which read each line's fields
// straight from its text. The router gets the group at once, then today's
// quote cache gets each of its quote lines, cut into fields only while it
// keeps any contract's day.
void CRAQutoData::RoutePushedLines(char* text)
{
    if (m_pushedLines.size() < kRouteGroup)
        m_pushedLines.resize(kRouteGroup);
    CQuoteLineScanner scanner(text);
    IQuoteSessionHost* host = m_host.load();
    char lineKey[kMaxLineKey];
    std::size_t length;
    QuoteLineRec cut;
    for (;;) {
        int count = scanner.Next(m_pushedLines.data(), static_cast<int>(kRouteGroup));
        if (count == 0)
            return;
        int usable = ResolveRoutes(count);
        Router()->OnQuoteGroup(m_routeKeys.data(), m_pushedLines.data(), usable, this);
        if (host && usable > 0 && host->TakesLiveLines()) {
            for (int i = 0; i < usable; ++i) {
                CutQuoteLine(m_pushedLines[i], cut);
                if (LineKeyOf(cut.Fields, lineKey, length))
                    host->ApplyLiveLine(lineKey, cut.Fields);
            }
        }
        if (usable < count)
            return;  // the rest of the batch is dropped
    }
}

// Finds, under one hold of the lock for the group, the contract key of every
// pushed line the router subscribed (empty for the others). Returns the
// number of lines before the first one that is not a quote line. The lines'
// slots and entries are asked for from memory a whole group ahead of their
// reading, so that their waits overlap.
int CRAQutoData::ResolveRoutes(int count)
{
    if (m_routeKeys.size() < static_cast<std::size_t>(count)) {
        m_routeKeys.resize(count);
        m_routeHashes.resize(count);
        m_routeEntries.resize(count);
    }
    int usable = 0;
    for (; usable < count; ++usable) {
        std::string_view cut = CutLineKey(m_pushedLines[usable]);
        if (cut.empty())
            break;
        m_routeHashes[usable] = ShortKeyHash(cut);
    }
    CScopeLock lock(m_lock);
    if (m_lineIndex.empty()) {
        for (int i = 0; i < usable; ++i)
            m_routeKeys[i].clear();
        return usable;
    }
    std::size_t mask = m_lineIndex.size() - 1;
    for (int i = 0; i < usable; ++i)
        __builtin_prefetch(&m_lineIndex[m_routeHashes[i] & mask]);
    const LineEntry** entries = m_routeEntries.data();
    for (int i = 0; i < usable; ++i) {
        const LineEntry* entry = FindCutLine(CutLineKey(m_pushedLines[i]), m_routeHashes[i]);
        entries[i] = entry;
        if (entry)
            __builtin_prefetch(entry);
    }
    for (int i = 0; i < usable; ++i) {
        const LineEntry* entry = entries[i];
        // The line key's exchange is field 1, so the key made at subscription
        // is the key of field 1, the breed code and the month.
        if (entry && entry->Router)
            m_routeKeys[i] = entry->ContractKey;
        else
            m_routeKeys[i].clear();
    }
    return usable;
}

void CRAQutoData::ApplyDayQuotes(int count)
{
    IQuoteSessionHost* host = m_host.load();
    char lineKey[kMaxLineKey];
    for (int i = 0; i < count; ++i) {
        const QuoteLineRec& line = m_lines[i];
        std::size_t length;
        if (line.Count != kQuoteFieldCount || !LineKeyOf(line.Fields, lineKey, length))
            continue;
        std::string key;
        {
            CScopeLock lock(m_lock);
            if (const LineEntry* entry = FindLine(std::string_view(lineKey, length)))
                key = entry->ContractKey;
        }
        if (key.empty())
            key = ComposeKey(line.Fields[1], line.Fields[2], line.Fields[3]);
        if (host)
            host->ApplyDayLines(m_lines.data(), count, key);
        return;
    }
}

void CRAQutoData::HandleText(const WQ_Pacakge& packet)
{
    if (packet.IsCommand("YHDL")) {
        IQuoteSessionHost* host = m_host.load();
        if (!host)
            return;
        if (packet.Length > 0 && packet.Payload[0] == '0')
            host->ReportLoginResult(0, "登录成功");
        else
            host->ReportLoginResult(-1, "用户名密码错误");
    } else if (packet.IsCommand("HYLB")) {
        CString list;
        if (packet.Length > 0)
            list = CString(packet.Payload, static_cast<int>(strnlen(packet.Payload, packet.Length)));
        CScopeLock lock(m_lock);
        m_contractList = list;
        m_listReceived.store(true);
    }
}

void CRAQutoData::ForgetLines()
{
    CScopeLock lock(m_lock);
    m_lineIndex.clear();
    m_lineMap.clear();
}
