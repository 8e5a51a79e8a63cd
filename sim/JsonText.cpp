/*
 * Writes and reads JSON text with jsoncpp and builds the two reply envelopes the services send.
 */
#include "JsonText.h"

#include <memory>

namespace wqsim {

std::string JsonText::Write(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool JsonText::Parse(const std::string& text, Json::Value* out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader's error text is dropped; only success or failure is reported.
    return reader->parse(text.data(), text.data() + text.size(), out, &errors);
}

std::string JsonText::Ok(const Json::Value& data) {
    Json::Value root;
    root["status"] = 1;
    root["data"] = data;
    return Write(root);
}

std::string JsonText::Fail(const std::string& msg) {
    Json::Value root;
    root["status"] = 0;
    root["msg"] = msg;
    return Write(root);
}

}  // namespace wqsim
