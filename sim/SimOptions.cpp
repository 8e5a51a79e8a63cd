/*
 * Turns the command line into SimOptions, checking each value as it is read and stopping at the
 * first bad option with a message in error. Numbers go through ToInt, which takes only whole
 * decimal strings within a range; ports, seed, credential lifetime and push interval each have
 * their own range. Faults are tried on a throwaway FaultConfig and stored only as name/value
 * pairs, so a bad fault fails here while the world switches them on later. Usage lists the same
 * options with their defaults.
 */
#include "SimOptions.h"

#include <cstdlib>

#include "CstTime.h"
#include "FaultConfig.h"

namespace wqsim {
namespace {

bool ToInt(const std::string& text, long long lo, long long hi, long long* out) {
    // The empty check is needed because strtoll reads "" as 0 without error.
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Requiring end to reach the terminator rejects trailing text such as "12x".
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool SetPort(const std::string& text, int* port) {
    long long v = 0;
    // Port 0 is refused here; letting the system choose has its own switch.
    if (!ToInt(text, 1, 65535, &v)) return false;
    *port = static_cast<int>(v);
    return true;
}

}  // namespace

bool SimOptionParser::Parse(int argc, char** argv, SimOptions* out, std::string* error) {
    // Stores the message and returns false, so each check can end Parse in one statement.
    auto fail = [error](const std::string& message) {
        *error = message;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument. At the end of the list it writes "<option> needs a value";
        // the text options return that message unchanged, while the checked ones replace it with
        // their own.
        auto next = [&](std::string* value) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *value = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (arg == "-h" || arg == "--help") {
            out->help = true;
        } else if (arg == "--free-ports") {
            out->freePorts = true;
        } else if (arg == "--verbose") {
            out->verbose = true;
        } else if (arg == "--seed") {
            // The lower bound 0 keeps the cast to uint64_t from wrapping a negative number.
            if (!next(&v) || !ToInt(v, 0, INT64_MAX, &n)) return fail("--seed needs a number");
            out->seed = static_cast<uint64_t>(n);
        } else if (arg == "--clock") {
            if (!next(&v) || !ParseCst(v, &out->clockStart))
                return fail("--clock needs \"YYYY-MM-DD HH:MM:SS\"");
            // Marks the start as given, so the world does not start the clock at wall time.
            out->clockSet = true;
        } else if (arg == "--web-port" || arg == "--quote-port" || arg == "--store-port" || arg == "--time-port") {
            int* port = arg == "--web-port" ? &out->webPort
                        : arg == "--quote-port" ? &out->quotePort
                        : arg == "--store-port" ? &out->storePort
                                                : &out->timePort;
            if (!next(&v) || !SetPort(v, port)) return fail(arg + " needs a port number");
        } else if (arg == "--user") {
            // The user name may not be empty; password, mobile and SMS values may.
            if (!next(&out->user) || out->user.empty()) return fail("--user needs a name");
        } else if (arg == "--password") {
            if (!next(&out->password)) return false;
        } else if (arg == "--mobile") {
            if (!next(&out->mobile)) return false;
        } else if (arg == "--sms-code") {
            if (!next(&out->smsCode)) return false;
        } else if (arg == "--sms-signing-text") {
            if (!next(&out->smsSigningText)) return false;
        } else if (arg == "--credential-seconds") {
            if (!next(&v) || !ToInt(v, 1, 86400 * 30, &n)) return fail("--credential-seconds needs a number");
            out->credentialSeconds = static_cast<int>(n);
        } else if (arg == "--quote-push-ms") {
            // Accepts 10 ms up to one minute.
            if (!next(&v) || !ToInt(v, 10, 60000, &n)) return fail("--quote-push-ms needs a number");
            out->quotePushMs = static_cast<int>(n);
        } else if (arg == "--fault") {
            if (!next(&v)) return false;
            // Without '=' the whole text is the name and the value is empty; otherwise the split
            // is at the first '='.
            const size_t eq = v.find('=');
            const std::string name = v.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : v.substr(eq + 1);
            FaultConfig probe;
            // Probing a fresh FaultConfig reports an unknown name or bad value now rather than
            // when the world starts.
            if (!probe.Set(name, value)) return fail("unknown or malformed fault: " + v);
            out->faults.emplace_back(name, value);
        } else {
            *error = "unknown option: " + arg;
            return false;
        }
    }
    return true;
}

std::string SimOptionParser::Usage() {
    return "usage: wqsim [options]\n"
           "  --free-ports            let the system choose the four ports\n"
           "  --web-port N, --quote-port N, --store-port N, --time-port N\n"
           "                          fixed ports (defaults 8080, 8888, 8081, 8082)\n"
           "  --seed N                seed of all generated data (default 1)\n"
           "  --clock \"YYYY-MM-DD HH:MM:SS\"\n"
           "                          start the market clock at this China Standard Time (default now)\n"
           "  --user NAME, --password TEXT, --mobile NUMBER, --sms-code CODE\n"
           "                          the demo user (default demo / demo / 13800000000 / 123456)\n"
           "  --sms-signing-text TEXT the text the SMS-code request is signed with\n"
           "  --credential-seconds N  lifetime of issued storage credentials (default 3600)\n"
           "  --quote-push-ms N       push subscribed quotes every N ms while they trade (default 500)\n"
           "  --fault NAME[=VALUE]    switch a fault on (repeatable):\n" +
           FaultConfig::Help() +
           "  --verbose               log every request on standard error\n";
}

}  // namespace wqsim
