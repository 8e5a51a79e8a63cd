// Switches that make the services misbehave on purpose, so that the client's
// failure paths can be tested: set from the command line (--fault) or at run
// time through the control endpoint.
#pragma once

#include <json/json.h>

#include <map>
#include <mutex>
#include <string>

namespace wqsim {

class FaultConfig {
public:
    // "name" or "name=value". False for an unknown name or a bad number.
    bool Set(const std::string& name, const std::string& value);
    void Clear();
    Json::Value ToJson() const;
    static std::string Help();

    int Int(const std::string& name) const;     // 0 when unset
    bool Flag(const std::string& name) const;
    // True when the switch holds a text found in `subject` ("*" matches everything).
    bool Matches(const std::string& name, const std::string& subject) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

}  // namespace wqsim
