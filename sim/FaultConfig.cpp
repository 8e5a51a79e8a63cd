/*
 * Holds the active fault switches as a name-to-text map behind one mutex, so service threads can
 * read them while the command line or the control endpoint changes them. Set checks a name against
 * the fixed table and its kind before storing or removing it. Int, Flag and Matches read a switch
 * as a number, a presence test or a substring pattern. Help prints the table and ToJson the
 * current values. An unset switch reads as 0, false or no match.
 */
#include "FaultConfig.h"

#include <cstdlib>

namespace wqsim {
namespace {

// Number values must be plain digits, Flag values need none, and Pattern values are matched as
// substrings of a path, command or object name.
enum class Kind { Number, Flag, Pattern };

struct FaultName {
    const char* name;
    Kind kind;
    const char* help;
};

// The only names Set accepts; their order here is the order Help prints them in.
const FaultName kFaults[] = {
    {"quote.close-after", Kind::Number, "close each quote connection after N packets sent"},
    {"quote.close-mid", Kind::Flag, "with close-after: stop in the middle of the next packet"},
    {"quote.split", Kind::Number, "write every quote packet in pieces of N bytes"},
    {"quote.bad-line", Kind::Number, "every Nth pushed quote packet carries a line of 39 fields"},
    {"quote.bad-gzip", Kind::Number, "every Nth pushed quote packet has a payload that is not gzip"},
    {"quote.delay", Kind::Number, "answer HYLB and DRMX after N ms"},
    {"quote.pause", Kind::Flag, "each quote connection stops after its next push round until cleared, as a busy machine may keep it waiting"},
    {"quote.hold", Kind::Flag, "push no quotes: the book of every contract stands still until cleared"},
    {"quote.drop", Kind::Pattern, "never answer the commands named (e.g. HYLB)"},
    {"web.delay", Kind::Number, "delay every web reply by N ms"},
    {"web.hold", Kind::Pattern, "keep the replies to matching paths back until cleared (two minutes at most)"},
    {"web.drop", Kind::Pattern, "close the connection without a reply for matching paths"},
    {"web.status-false", Kind::Pattern, "answer {\"status\":0} for matching paths"},
    {"web.non-json", Kind::Pattern, "answer a text that is not JSON for matching paths"},
    {"store.404", Kind::Pattern, "answer 404 for matching object names"},
    {"store.403", Kind::Pattern, "answer 403 for matching object names"},
    {"store.delay", Kind::Number, "delay every object-store reply by N ms"},
    {"creds.expired", Kind::Flag, "issued storage credentials are already expired"},
    {"session.elsewhere", Kind::Flag, "the account is logged in elsewhere: keep-alive and user requests answer 9999"},
    {"web.delete-fail", Kind::Pattern, "note and album deletes on matching paths fail: the item stays"},
    {"store.put-fail", Kind::Pattern, "uploads (PUT) of matching object names fail with 500"},
    {"time.down", Kind::Flag, "the time service answers 503 with an empty body"},
    {"quote.unreachable", Kind::Flag, "end the quote sessions; new connections hang until their time-out"},
    {"history.flat", Kind::Pattern, "matching day files end in 30 trading days of one price (zero range, no change)"},
};

// Linear search over the table; nullptr for an unknown name, which makes Set refuse it.
const FaultName* Lookup(const std::string& name) {
    for (const FaultName& f : kFaults) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

bool IsNumber(const std::string& v) {
    if (v.empty()) return false;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
    }
    // At most nine digits, so the largest value, 999999999, still fits the int that atoi returns
    // in Int.
    return v.size() < 10;
}

}  // namespace

bool FaultConfig::Set(const std::string& name, const std::string& value) {
    const FaultName* f = Lookup(name);
    if (!f) return false;
    std::string v = value;
    if (f->kind == Kind::Number && !IsNumber(v)) return false;
    // A bare flag name with no value is stored as "1".
    if (f->kind == Kind::Flag && v.empty()) v.assign(1, '1');
    std::lock_guard<std::mutex> lock(mutex_);
    // Empty or "0" turns a switch of any kind off by removing it, so Int then gives 0 and Flag
    // false; e.g. quote.delay=0 clears the delay.
    if (v.empty() || v == "0") {
        values_.erase(name);
    } else {
        values_[name] = v;
    }
    return true;
}

void FaultConfig::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
}

Json::Value FaultConfig::ToJson() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value out(Json::objectValue);
    // Each stored switch becomes a string member, numbers and flags included, e.g.
    // {"quote.delay":"500"}.
    for (const auto& [name, value] : values_) out[name] = value;
    return out;
}

std::string FaultConfig::Help() {
    std::string out;
    for (const FaultName& f : kFaults) {
        out += "      ";
        out += f.name;
        // Number switches are shown with "=N", Pattern switches with "=TEXT", and flags bare.
        out += f.kind == Kind::Number ? "=N" : (f.kind == Kind::Pattern ? "=TEXT" : "");
        out += "\n          ";
        out += f.help;
        out += "\n";
    }
    return out;
}

int FaultConfig::Int(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(name);
    // Set has already checked Number values as digits only, so atoi reads them whole.
    return it == values_.end() ? 0 : std::atoi(it->second.c_str());
}

bool FaultConfig::Flag(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Presence alone counts: Set never stores "0" or an empty value, so any stored switch is on.
    return values_.count(name) > 0;
}

bool FaultConfig::Matches(const std::string& name, const std::string& subject) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    // "*" matches every subject, an empty one included; any other value must occur somewhere in
    // the subject, e.g. web.drop=login matches "/api/user/login".
    return it->second == "*" || subject.find(it->second) != std::string::npos;
}

}  // namespace wqsim
