// Notes saved while their attachment was uploading, whose editor went
// before the upload ended (the replay's tab closed, the program ended): the
// wait for the store goes on without the editor, and each note then goes to
// the web service for the trade it was saved for, as the editor would have
// sent it. What cannot be saved is told to the user while the program runs,
// and written to the log at its end. The program's end waits for them
// within a bound.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "replay/NoteJson.h"
#include "replay/TradeDetail.h"
#include "replay/UploadWait.h"

// One note of a save and its attachment.
struct PendingNotePart {
    NoteInfo Note;
    bool Voice = false;   // the attachment is its sound, else its picture
    CString File;         // the attachment's local file (empty: none)
    CString Object;       // its object name once its upload has started
};

struct PendingNote {
    TradeDetail Trade;
    CString BreedName;
    CString Folder;   // the user's cloud folder for attachments
    CString BaseUrl;  // the web service
    // The note whose attachment uploads now (Object set), then the typed
    // note that was to follow it, whose picture has not been sent yet.
    std::vector<PendingNotePart> Parts;
};

// Takes the save over from the wait for its first part's upload. False
// (the user told) when it could not: no wait under way, no thread.
bool PostNoteWhenUploaded(CUploadWait& wait, PendingNote note);
// Waits at most timeoutMs for every note taken over; those still waiting
// then are called off (written to the log as not saved) and given a
// moment to end. True when every one ended by itself.
bool WaitForPendingNotes(DWORD timeoutMs);

// How long a taken-over note waits for the store, as the editor does.
constexpr DWORD kNoteUploadWaitMs = 30000;
