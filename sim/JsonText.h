// Compact UTF-8 JSON text, as the operator's web service writes its replies.
#pragma once

#include <json/json.h>

#include <string>

namespace wqsim {

class JsonText {
public:
    static std::string Write(const Json::Value& value);
    static bool Parse(const std::string& text, Json::Value* out);
    // The usual reply shapes: {"status":1,"data":...} and {"status":0,"msg":...}.
    static std::string Ok(const Json::Value& data);
    static std::string Fail(const std::string& msg);
};

}  // namespace wqsim
