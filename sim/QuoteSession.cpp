/*
 * Serves one quote-server connection on its own thread. Run polls the socket for requests and
 * wakes on the market-time push grid, so request handling and pushing share one thread and never
 * overlap. Each cut packet goes to Handle, which dispatches by command. Subscriptions live in
 * subs_, keyed by the trimmed request line, and remember the trading day and last slot sent.
 * PushDue sends what came up since the last round. Every reply passes through SendQuotes, Send and
 * Write, where the fault switches can corrupt, hold, split or cut it.
 */
#include "QuoteSession.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "ContractCalendar.h"
#include "CstTime.h"
#include "Gzip.h"
#include "JsonText.h"
#include "TextCodec.h"
#include "TradingCalendar.h"

namespace wqsim {
namespace {

// Caps how many slots one round pushes per subscription after the clock was set or pushes were
// held, so a jump of hours does not send a whole session's lines in one batch.
constexpr int kMaxCatchUpSlots = 20;

// An all-blank string gives an empty result, because find_first_not_of then returns npos.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// Starts from the clock's current set count, so the first round does not read an earlier setting
// as one that just happened.
QuoteSession::QuoteSession(int fd, SimWorld& world) : fd_(fd), world_(world), clockResets_(world.clock.Resets()) {}

// Close only shuts the socket down, so the descriptor stays valid for a Stop from another thread
// while Run is still using it; it is released only here.
QuoteSession::~QuoteSession() { ::close(fd_); }

void QuoteSession::Stop() { Close(); }

void QuoteSession::Close() {
    // exchange makes the shutdown happen once even when Stop and the session thread race; the
    // shutdown wakes a poll or recv blocked in Run, which then sees closed_ and ends.
    if (!closed_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
}

void QuoteSession::Run() {
    std::string buffer;
    char chunk[4096];
    // The market time the last push round was worked out for. The next round
    // is due at the first push instant after it, also when the clock went past
    // that instant and was held before this thread came round to it: an
    // instant worked out from a held clock would never come.
    int64_t roundAt = world_.clock.NowMs();
    while (!closed_) {
        const int64_t pushMs = world_.options.quotePushMs;
        const int64_t now = world_.clock.NowMs();
        roundAt = std::min(roundAt, now);  // the clock was set back
        // next is the first multiple of pushMs after roundAt. With pushMs 500 and roundAt 10200,
        // next is 10500; if the clock is held at 10600 before a round ran, next stays 10500 and
        // the round fires at once.
        const int64_t next = (roundAt / pushMs + 1) * pushMs;
        pollfd pfd{fd_, POLLIN, 0};
        // A push instant already past polls without waiting, and the wait never exceeds one
        // interval.
        const int ready = ::poll(&pfd, 1, static_cast<int>(std::clamp<int64_t>(next - now, 0, pushMs)));
        // EINTR just runs the loop again; any other poll error ends the session.
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            // Zero means the peer closed and negative a receive error; either ends the session.
            if (n <= 0) break;
            // The buffer outlives each read, so a packet that arrives in pieces is joined before
            // Cut takes packets from it.
            buffer.append(chunk, static_cast<size_t>(n));
            // A stopped session answers none of the requests still queued.
            for (const QuotePacket& p : QuotePacketCodec::Cut(&buffer))
                if (!closed_) Handle(p);
        }
        // The clock is read again because handling requests took time; after a round,
        // PauseWhileAsked may hold the thread before the next wait.
        const int64_t at = world_.clock.NowMs();
        if (!closed_ && at >= next) {
            PushDue(at);
            // The next push instant is worked out from the time this round pushed for.
            roundAt = at;
            PauseWhileAsked();
        }
    }
    Close();
}

void QuoteSession::PauseWhileAsked() {
    // While the flag stays set, the session counts itself in pausedQuoteSessions and checks every
    // 5 ms; Stop ends the wait through closed_.
    if (closed_ || !world_.faults.Flag("quote.pause")) return;
    ++world_.pausedQuoteSessions;
    while (!closed_ && world_.faults.Flag("quote.pause")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --world_.pausedQuoteSessions;
}

void QuoteSession::Handle(const QuotePacket& p) {
    world_.Log("quote " + p.command + " " + Trim(p.payload));
    // Every packet is logged, even one the quote.drop fault then leaves unanswered; unknown
    // commands also get no answer.
    if (world_.faults.Matches("quote.drop", p.command)) return;
    if (p.command == "HQDY") {
        Subscribe(Trim(p.payload));
    } else if (p.command == "HQTD") {
        // The key is the trimmed line, so it must match the subscribed text exactly; an unknown
        // line erases nothing.
        subs_.erase(Trim(p.payload));
        subscriptionCount_ = subs_.size();
    } else if (p.command == "HYLB") {
        SendContractList();
    } else if (p.command == "DRMX") {
        SendDayQuotes(Trim(p.payload));
    } else if (p.command == "YHDL") {
        SendLogin(Trim(p.payload));
    }
    // "HBET" keeps the connection alive and needs no answer.
}

// Accepts exactly three fields around two '|', so 'A|B' and 'A|B|C|D' fail. Month "MI" wants a
// breed whose code equals the series. Otherwise the series must start with the breed code, and the
// calendar must resolve a nonzero contract for today. The first matching breed of the exchange
// wins. out->breed is set only on success.
bool QuoteSession::ParseLine(const std::string& text, Subscription* out) const {
    const size_t a = text.find('|');
    const size_t b = a == std::string::npos ? a : text.find('|', a + 1);
    if (b == std::string::npos || text.find('|', b + 1) != std::string::npos) return false;
    out->tag = LineTag{text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1)};
    for (const BreedInfo& breed : BreedCatalog::Breeds()) {
        if (breed.exchange != out->tag.exchange) continue;
        if (out->tag.month == "MI" ? out->tag.series == breed.code
                                   : out->tag.series.compare(0, breed.code.size(), breed.code) == 0 &&
                                         ContractCalendar::Resolve(breed, out->tag.series, out->tag.month,
                                                                   YmdOf(world_.clock.Now())) != 0) {
            out->breed = &breed;
            return true;
        }
    }
    return false;
}

std::shared_ptr<const DayPath> QuoteSession::PathFor(const Subscription& s, int day) {
    const int month = ContractCalendar::Resolve(*s.breed, s.tag.series, s.tag.month, day);
    // A zero month means no contract trades on that day, and then there is no path.
    return month == 0 ? nullptr : world_.model.Path(*s.breed, month, day);
}

std::string QuoteSession::LastQuotedLine(const DayPath& path, int slot, const LineTag& tag) const {
    while (slot > 0 && !path.Quoted(slot)) --slot;
    return QuoteLine::Format(path, slot, tag, '|') + "\n";
}

void QuoteSession::Subscribe(const std::string& line) {
    Subscription s;
    if (!ParseLine(line, &s)) return;
    const int64_t now = world_.clock.NowMs();
    // day and slot start the subscription where the snapshot ends, so the first push sends only
    // later slots.
    s.day = TradingCalendar::CurrentTradingDay(*s.breed, now / 1000);
    std::string snapshot;
    // The newest quote of the day, or the last of the day before when today has not opened.
    if (auto path = PathFor(s, s.day)) {
        // A negative slot means today has no slot up to now, and no snapshot comes from today.
        s.slot = path->LastSlotAtOrBefore(now);
        if (s.slot >= 0) snapshot = LastQuotedLine(*path, s.slot, s.tag);
    }
    if (snapshot.empty()) {
        if (auto prev = PathFor(s, TradingCalendar::PrevTradingDay(s.day)))
            snapshot = LastQuotedLine(*prev, prev->Size() - 1, s.tag);
    }
    // A repeated request replaces the earlier subscription under the same key and sends the
    // snapshot again.
    subs_[line] = s;
    subscriptionCount_ = subs_.size();
    // Sent as a reply, not a push, so the faults that count pushes leave it alone.
    if (!snapshot.empty()) SendQuotes("HQDY", snapshot, false);
}

// Unlike Subscribe, sends every quoted slot of the day up to now and keeps nothing. A day with no
// quoted slot yet falls back to the last quoted line of the previous trading day.
void QuoteSession::SendDayQuotes(const std::string& line) {
    Subscription s;
    if (!ParseLine(line, &s)) return;
    const int64_t now = world_.clock.NowMs();
    const int day = TradingCalendar::CurrentTradingDay(*s.breed, now / 1000);
    std::string lines;
    if (auto path = PathFor(s, day)) {
        const int last = path->LastSlotAtOrBefore(now);
        for (int k = 0; k <= last; ++k) {
            if (path->Quoted(k)) lines += QuoteLine::Format(*path, k, s.tag, '|') + "\n";
        }
    }
    if (lines.empty()) {
        if (auto prev = PathFor(s, TradingCalendar::PrevTradingDay(day)))
            lines = LastQuotedLine(*prev, prev->Size() - 1, s.tag);
    }
    // quote.delay holds the reply for its value in milliseconds; zero sends at once.
    if (const int delay = world_.faults.Int("quote.delay")) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (!lines.empty()) SendQuotes("DRMX", lines, false);
}

void QuoteSession::SendContractList() {
    // Exchanges hold their breeds under "cmdt" and breeds their listed months as text, all worked
    // out on today's date; the JSON goes out as uncompressed GBK text.
    const int ymd = YmdOf(world_.clock.Now());
    Json::Value root;
    root["exchange"] = Json::Value(Json::arrayValue);
    for (const ExchangeInfo& ex : BreedCatalog::Exchanges()) {
        Json::Value e;
        e["code"] = ex.code;
        e["name"] = ex.name;
        e["cmdt"] = Json::Value(Json::arrayValue);
        for (const BreedInfo& b : BreedCatalog::Breeds()) {
            if (b.exchange != ex.code) continue;
            Json::Value c;
            c["code"] = b.code;
            c["name"] = b.name;
            c["contract"] = Json::Value(Json::arrayValue);
            for (int m : ContractCalendar::ListedMonths(b, ymd)) c["contract"].append(ContractCalendar::MonthText(b, m));
            e["cmdt"].append(c);
        }
        root["exchange"].append(e);
    }
    if (const int delay = world_.faults.Int("quote.delay")) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    Send("HYLB", "TXT", TextCodec::Utf8ToGbk(JsonText::Write(root)));
}

void QuoteSession::SendLogin(const std::string& token) {
    // Answers code 0 when the token belongs to a user and code 1 otherwise.
    const bool ok = world_.users.ByToken(token).has_value();
    Send("YHDL", "TXT", TextCodec::Utf8ToGbk(ok ? "0|登录成功" : "1|令牌无效"));
}

void QuoteSession::PushDue(int64_t now) {
    // No round runs while quote.hold is set; heldBack_ makes the next round treat the gap like a
    // clock set and cap the catch-up.
    if (world_.faults.Flag("quote.hold")) {
        heldBack_ = true;
        return;
    }
    // A session that fell behind the running clock (a busy machine, a long
    // answer) pushes every quote it owes; only a clock that was set, or
    // pushes held back by the fault, skip the quotes in between.
    const uint64_t resets = world_.clock.Resets();
    const bool clockSet = resets != clockResets_ || heldBack_;
    clockResets_ = resets;
    heldBack_ = false;
    std::string lines;
    for (auto& [key, s] : subs_) {
        const int day = TradingCalendar::CurrentTradingDay(*s.breed, now / 1000);
        // A new trading day resets slot to -1, so the new day starts from its first slot.
        if (day != s.day) {
            s.day = day;
            s.slot = -1;
        }
        auto path = PathFor(s, day);
        if (!path) continue;
        const int k = path->LastSlotAtOrBefore(now);
        // After a set, with slot 100 and k 500, from is max(101, 481) = 481, so 20 slots go out;
        // without a set, from is 101 and all 400 go out.
        const int from = clockSet ? std::max(s.slot + 1, k - kMaxCatchUpSlots + 1) : s.slot + 1;
        for (int j = from; j <= k; ++j) {
            if (path->Quoted(j)) lines += QuoteLine::Format(*path, j, s.tag, '|') + "\n";
        }
        // slot records k even when no slot was quoted, so the same slots are never pushed twice.
        s.slot = k;
    }
    if (!lines.empty()) SendQuotes("HQDY", std::move(lines), true);
}

void QuoteSession::SendQuotes(const std::string& command, std::string lines, bool push) {
    std::string payload;
    // pushes_ counts push batches only; each corrupting fault acts on every Nth push, N being its
    // value.
    if (push) ++pushes_;
    const int badLine = world_.faults.Int("quote.bad-line");
    const int badGzip = world_.faults.Int("quote.bad-gzip");
    if (push && badLine > 0 && pushes_ % badLine == 0) {
        // A copy of the first line without its last field: 39 fields.
        const std::string first = lines.substr(0, lines.find('\n'));
        // The shortened copy goes in right after the first line.
        lines.insert(lines.find('\n') + 1, first.substr(0, first.rfind('|')) + "\n");
    }
    if (push && badGzip > 0 && pushes_ % badGzip == 0) {
        payload = "this payload is not gzip data";
    } else {
        payload = Gzip::CompressAvoiding(lines, QuotePacketCodec::Terminator());
    }
    Send(command, "GZIP", payload);
}

// Counts each packet sent. Once quote.close-after packets went out, the next send closes the
// session instead, first writing half the packet when quote.close-mid is set. With close-after 3,
// three packets go out and the fourth closes.
bool QuoteSession::Send(const std::string& command, const std::string& type, const std::string& payload) {
    if (closed_) return false;
    const std::string bytes = QuotePacketCodec::Encode(command, type, payload);
    const int closeAfter = world_.faults.Int("quote.close-after");
    if (closeAfter > 0 && sent_ >= closeAfter) {
        if (world_.faults.Flag("quote.close-mid")) Write(bytes.substr(0, bytes.size() / 2));
        Close();
        return false;
    }
    ++sent_;
    return Write(bytes);
}

// With quote.split the packet goes out in pieces of that many bytes, 2 ms apart. MSG_NOSIGNAL
// makes a closed peer an error instead of SIGPIPE. A failed or empty send closes the session.
bool QuoteSession::Write(const std::string& bytes) {
    const int split = world_.faults.Int("quote.split");
    const size_t piece = split > 0 ? static_cast<size_t>(split) : bytes.size();
    for (size_t at = 0; at < bytes.size();) {
        const size_t len = std::min(piece, bytes.size() - at);
        const ssize_t n = ::send(fd_, bytes.data() + at, len, MSG_NOSIGNAL);
        if (n <= 0) {
            Close();
            return false;
        }
        // send may take fewer bytes than asked, so the loop advances by what it actually took.
        at += static_cast<size_t>(n);
        if (split > 0 && at < bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace wqsim
