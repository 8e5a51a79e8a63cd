/*
 * Writes a note as JSON text built member by member in a fixed order, and base64-encodes it for
 * storage. Reading decodes such base64 text, parses it with jsoncpp and copies only members of the
 * expected type into the NoteInfo. Title and noteId are never written, so they never come from
 * stored text.
 */
#include "replay/NoteJson.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "common/Base64.h"
#include "platform/base/CTime.h"
#include "replay/ReplyHelpers.h"

namespace {

// Quotes, backslashes and control characters would end or change the JSON
// string; they are written as JSON escapes so that any reader gets the text
// back exactly as it was typed.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

}  // namespace

CString WriteNoteJson(const NoteInfo& note)
{
    // The time is written as local date-and-time text, not as a number; ReadNoteJson turns it back
    // with ParseDateTime.
    const CString when = CTime(note.datetime).Format("%Y-%m-%d %H:%M:%S");
    // The tabs and spaces before the detail object are part of the fixed text; booleans are
    // written as JSON literals.
    std::string json = "{\"stars\":" + std::to_string(note.stars) + ",\"soundsec\":" + std::to_string(note.soundsec) +
                       ",\"img\":" + JsonString(note.img.ToStdString()) +
                       ",\"sound\":" + JsonString(note.sound.ToStdString()) +
                       ",\"datetime\":" + JsonString(when.ToStdString()) + ",\"detail\":\t\t\t\t  {\"txt\":" +
                       JsonString(note.txt.ToStdString()) + ",\"color\":" + std::to_string(note.color) +
                       ",\"fontsize\":" + std::to_string(note.fontsize) + ",\"bold\":" +
                       (note.bold ? "true" : "false") + ",\"italic\":" + (note.italic ? "true" : "false") + "}}";
    return CString(json);
}

CString EncodeNote(const NoteInfo& note)
{
    const std::string json = WriteNoteJson(note).ToStdString();
    // Base64 of the JSON bytes as they are, with no other conversion.
    return CString(Base64Encode(reinterpret_cast<const unsigned char*>(json.data()), json.size()));
}

void ReadNoteJson(const CString& base64, NoteInfo& note)
{
    std::vector<unsigned char> bytes;
    // A text that does not decode to a JSON object leaves the note untouched.
    Base64Decode(base64.ToStdString(), bytes);
    const std::string text(bytes.begin(), bytes.end());
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // The reader throws on nesting beyond its depth limit.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
            return;
    } catch (const Json::Exception&) {
        return;
    }
    if (root["img"].isString())
        note.img = root["img"].asString();
    if (root["stars"].isInt())
        note.stars = root["stars"].asInt();
    if (root["soundsec"].isInt())
        note.soundsec = root["soundsec"].asInt();
    if (root["datetime"].isString())
        note.datetime = ParseDateTime(root["datetime"].asString());
    if (root["sound"].isString())
        note.sound = root["sound"].asString();
    const Json::Value& detail = root["detail"];
    // Without a detail object, the top-level members read so far stay set and the detail fields
    // keep their old values.
    if (!detail.isObject())
        return;
    if (detail["bold"].isBool())
        note.bold = detail["bold"].asBool();
    if (detail["italic"].isBool())
        note.italic = detail["italic"].asBool();
    // A colour beyond the 32 bits of a COLORREF is no colour.
    if (detail["color"].isUInt())
        note.color = static_cast<COLORREF>(detail["color"].asUInt());
    if (detail["fontsize"].isInt())
        note.fontsize = detail["fontsize"].asInt();
    if (detail["txt"].isString())
        note.txt = detail["txt"].asString();
}
