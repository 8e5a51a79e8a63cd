// Note JSON from the web service and the bill replay manager: read as it
// comes (base64 text) and once more with the input itself as the JSON; a
// note read back from its own writing is the same note.
#include <cstdint>
#include <string>

#include "common/Base64.h"
#include "replay/NoteJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    NoteInfo note;
    ReadNoteJson(CString(text), note);
    NoteInfo fromJson;
    ReadNoteJson(CString(Base64Encode(data, size)), fromJson);

    NoteInfo again;
    ReadNoteJson(EncodeNote(fromJson), again);
    if (again.stars != fromJson.stars || again.soundsec != fromJson.soundsec || again.color != fromJson.color ||
        again.bold != fromJson.bold || again.italic != fromJson.italic || again.fontsize != fromJson.fontsize)
        __builtin_trap();
    return 0;
}
