// Command-line options of wqsim.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wqsim {

struct SimOptions {
    bool help = false;
    bool freePorts = false;
    int webPort = 8080;
    int quotePort = 8888;
    int storePort = 8081;
    int timePort = 8082;
    uint64_t seed = 1;
    bool clockSet = false;
    int64_t clockStart = 0;  // epoch seconds
    std::string user = "demo";
    std::string password = "demo";
    std::string mobile = "13800000000";
    std::string smsCode = "123456";
    // Shared with the client: the SMS-code request is signed with MD5(t + this text).
    std::string smsSigningText = "nuvora-sms-sign-2018ab";
    int credentialSeconds = 3600;
    // How often subscribed quotes are pushed while their contracts trade.
    int quotePushMs = 500;
    bool verbose = false;
    std::vector<std::pair<std::string, std::string>> faults;
};

class SimOptionParser {
public:
    static bool Parse(int argc, char** argv, SimOptions* out, std::string* error);
    static std::string Usage();
};

}  // namespace wqsim
