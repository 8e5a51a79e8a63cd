#include "replay/PendingNotePosts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>

#include "common/Log.h"
#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Wnd.h"
#include "replay/LoginRefusal.h"
#include "replay/NoteRequests.h"
#include "widgets/MyMessageBox.h"

namespace {

// Posted to the notice window with the index of the text to show.
constexpr UINT UM_NOTE_NOT_SAVED = WM_USER + 1209;
// How long the notes called off at the program's end get to end.
constexpr DWORD kCallOffMs = 5000;
// While notes wait for the login: how often the notice window looks.
constexpr UINT_PTR kNoteLoginTimer = 1;
constexpr UINT kNoteLoginPollMs = 500;

enum Notice { kVoiceLost, kNoteRefused, kPictureLost, kNotTakenOver };
constexpr const char* kNoticeTexts[] = {"语音上传失败，批注未保存", "发送数据失败", "图片上传失败", "批注未保存"};

// Says on the interface thread what a note's save came to: the editor that
// would have said it has gone.
class CNoteNoticeWnd : public CWnd {
public:
    // Goes with the window (the program's end destroys every window).
    void PostNcDestroy() override;

protected:
    // Posts the notes whose login came.
    void OnTimer(UINT_PTR id) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message != UM_NOTE_NOT_SAVED)
            return CWnd::OnWndMsg(message, wParam, lParam, result);
        if (wParam < std::size(kNoticeTexts))
            ::MyMessageBox(kNoticeTexts[wParam], nullptr, 0);
        return TRUE;
    }
};

// A note refused for the lapsed login, and the program's logins then.
struct WaitingNote {
    std::shared_ptr<PendingNote> save;
    unsigned logins = 0;
};

struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    std::vector<std::shared_ptr<std::atomic<bool>>> callOffs;
    std::vector<WaitingNote> waiting;
    // Made on the interface thread by the first note taken over.
    CNoteNoticeWnd* notices = nullptr;
    std::atomic<HWND> noticeWindow{nullptr};
};

Registry& Pending()
{
    static Registry registry;
    return registry;
}

void CNoteNoticeWnd::PostNcDestroy()
{
    Registry& r = Pending();
    r.noticeWindow = nullptr;
    r.notices = nullptr;
    delete this;
}

void EnsureNoticeWindow()
{
    Registry& r = Pending();
    if (r.notices)
        return;
    auto* window = new CNoteNoticeWnd;
    if (!window->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0)) {
        delete window;
        return;
    }
    r.notices = window;
    r.noticeWindow = window->GetSafeHwnd();
}

void Tell(Notice notice, const PendingNote& save, const std::atomic<bool>& cancelled)
{
    CString line;
    line.Format("a note for trade %lld: %s", static_cast<long long>(save.Trade.Id), kNoticeTexts[notice]);
    WriteLog(line);
    // Posting to a window that went (the program's end) does nothing.
    if (!cancelled)
        ::PostMessage(Pending().noticeWindow.load(), UM_NOTE_NOT_SAVED, notice, 0);
}

bool UploadAndWait(PendingNotePart& part, const CString& folder, const std::atomic<bool>& cancelled)
{
    std::string object;
    if (!GetTickvault()->UploadUserFile(part.File.ToStdString(), folder.ToStdString(), &object))
        return false;
    part.Object = object.c_str();
    return WaitForStoredUpload(object, kNoteUploadWaitMs, cancelled);
}

// As the editor finishes a save: a voice note goes once the store holds its
// recording, a typed note with its picture, or without one ("blank") when
// the store did not take it. The first part's answer came from the wait
// handed over (awaited), else an attachment the store holds already (its
// Object known) is not uploaded again.
void Complete(PendingNote& save, bool awaited, bool firstStored, const std::atomic<bool>& cancelled)
{
    for (std::size_t i = 0; i < save.Parts.size(); ++i) {
        PendingNotePart& part = save.Parts[i];
        bool stored = false;
        if (i == 0 && awaited)
            stored = firstStored;
        else if (!part.Object.IsEmpty())
            stored = true;
        else if (!part.File.IsEmpty())
            stored = !cancelled && UploadAndWait(part, save.Folder, cancelled);
        if (cancelled) {
            WriteLog("the program ended before a note's attachment was stored; the note was not saved");
            return;
        }
        NoteInfo note = part.Note;
        if (part.Voice && !stored) {
            DeleteFile(part.File);
            Tell(kVoiceLost, save, cancelled);
            continue;
        }
        if (part.Voice)
            note.sound = part.Object;
        else if (!part.File.IsEmpty())
            note.img = stored ? part.Object : CString("blank");
        if (note.datetime == 0)
            note.datetime = GetLocalTime64();
        if (!SaveTradeNote(save.BaseUrl, save.Trade, save.BreedName, note, &cancelled)) {
            Tell(kNoteRefused, save, cancelled);
            continue;
        }
        if (part.Voice)
            DeleteFile(part.File);
        else if (!part.File.IsEmpty() && !stored)
            Tell(kPictureLost, save, cancelled);
    }
}

void Ended()
{
    Registry& r = Pending();
    std::lock_guard<std::mutex> guard(r.lock);
    if (--r.running == 0)
        r.callOffs.clear();
    r.changed.notify_all();
}

}  // namespace

bool PostNoteWhenUploaded(CUploadWait& wait, PendingNote note)
{
    Registry& r = Pending();
    EnsureNoticeWindow();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        ++r.running;
    }
    auto save = std::make_shared<PendingNote>(std::move(note));
    auto callOff = wait.HandOver([save](bool stored, const std::atomic<bool>& cancelled) {
        Complete(*save, true, stored, cancelled);
        Ended();
    });
    if (!callOff) {
        Tell(kNotTakenOver, *save, std::atomic<bool>(false));
        Ended();
        return false;
    }
    std::lock_guard<std::mutex> guard(r.lock);
    r.callOffs.push_back(std::move(callOff));
    return true;
}

namespace {

// On the interface thread: the note goes on a thread of its own.
void PostNow(const std::shared_ptr<PendingNote>& save)
{
    Registry& r = Pending();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.callOffs.push_back(cancelled);
    }
    std::unique_ptr<CThread> thread = StartThread([save, cancelled] {
        Complete(*save, false, false, *cancelled);
        Ended();
    });
    if (!thread) {
        Tell(kNotTakenOver, *save, std::atomic<bool>(false));
        Ended();
        return;
    }
    thread->Detach();  // WaitForPendingNotes waits for its end
}

void CNoteNoticeWnd::OnTimer(UINT_PTR id)
{
    if (id != kNoteLoginTimer)
        return CWnd::OnTimer(id);
    const unsigned logins = LoginsSoFar();
    std::vector<std::shared_ptr<PendingNote>> due;
    {
        Registry& r = Pending();
        std::lock_guard<std::mutex> guard(r.lock);
        auto waiting = r.waiting.begin();
        while (waiting != r.waiting.end()) {
            if (waiting->logins != logins) {
                due.push_back(waiting->save);
                waiting = r.waiting.erase(waiting);
            } else {
                ++waiting;
            }
        }
        if (r.waiting.empty())
            KillTimer(kNoteLoginTimer);
    }
    for (const auto& save : due)
        PostNow(save);
}

}  // namespace

bool PostNoteAfterLogin(PendingNote note, unsigned loginsAtRefusal)
{
    Registry& r = Pending();
    EnsureNoticeWindow();
    auto save = std::make_shared<PendingNote>(std::move(note));
    if (!r.notices) {
        Tell(kNotTakenOver, *save, std::atomic<bool>(false));
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(r.lock);
        ++r.running;
        r.waiting.push_back(WaitingNote{save, loginsAtRefusal});
    }
    r.notices->SetTimer(kNoteLoginTimer, kNoteLoginPollMs);
    return true;
}

bool WaitForPendingNotes(DWORD timeoutMs)
{
    Registry& r = Pending();
    std::unique_lock<std::mutex> guard(r.lock);
    // No login comes any more: what waits for one is not saved.
    for (const WaitingNote& waiting : r.waiting) {
        CString line;
        line.Format("a note for trade %lld waited for the login at the program's end and was not saved",
                    static_cast<long long>(waiting.save->Trade.Id));
        for (const PendingNotePart& part : waiting.save->Parts)
            if (part.Voice && !part.File.IsEmpty())
                line += CString("; its recording stays in ") + part.File;
        WriteLog(line);
    }
    r.running -= static_cast<int>(r.waiting.size());
    r.waiting.clear();
    if (r.running == 0)
        r.callOffs.clear();
    if (r.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return r.running == 0; }))
        return true;
    for (const auto& callOff : r.callOffs)
        *callOff = true;
    if (!r.changed.wait_for(guard, std::chrono::milliseconds(kCallOffMs), [&] { return r.running == 0; }))
        WriteLog("notes called off at the program's end did not end; they are left to end by themselves");
    return false;
}
