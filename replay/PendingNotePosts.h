// Notes saved while their attachment was uploading, or refused for the
// lapsed login, whose editor went before the upload ended or the user logged
// in again (the replay's tab closed, the program ended): the wait goes on
// without the editor, and each note then goes to the web service for the
// trade it was saved for, as the editor would have sent it. What cannot be saved is told to the user while the program runs,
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
    NoteInfo Note;  // its datetime: when the user saved it (0: when it goes)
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
// Takes over a save that the service refused for the lapsed login, from an
// editor that goes before the next login: once the program's logins grew
// past loginsAtRefusal, each part goes to its trade, with what the store
// lacks uploaded first (a part with its Object set is not uploaded again).
// False (the user told) when it could not be taken over.
bool PostNoteAfterLogin(PendingNote note, unsigned loginsAtRefusal);
// Waits at most timeoutMs for every note taken over; those still waiting
// then are called off (written to the log as not saved) and given a
// moment to end; a note still waiting for a login is written to the log at
// once, with its recording's file. True when every one ended by itself.
bool WaitForPendingNotes(DWORD timeoutMs);

// How long a taken-over note waits for the store, as the editor does.
constexpr DWORD kNoteUploadWaitMs = 30000;
