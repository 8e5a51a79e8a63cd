// The annotation dialog with the real rows and editor, a scripted centre for
// uploads and downloads, a loopback web service for the note requests and
// the editor's pictures in the test's program folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>

#include "common/Base64.h"
#include "platform/base/CTime.h"
#include "platform/ui/Dialog.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/NoteJson.h"
#include "replay/ReplayResources.h"
#include "replay/WndBZEditor.h"
#include "tests/common/HoldGate.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/replay/ReplayFakes.h"

// A fake centre for the note tests. Its lists and flags share one mutex, because
// WaitUserFileUpload runs off the interface thread while the test reads and changes them.
struct NotesCentre : FakeReplayCentre {
    // The pair is recorded before uploadOk is checked, so a refused upload still counts. The
    // folder and file name are joined with no separator: "order_remark/u42//" and ".../chart.png"
    // give "order_remark/u42//chart.png".
    bool UploadUserFile(std::string local, std::string folder, std::string* object) override
    {
        std::lock_guard<std::mutex> g(lock);
        uploads.emplace_back(local, folder);
        if (!uploadOk)
            return false;
        *object = folder + std::filesystem::path(local).filename().string();
        return true;
    }
    // Answers as the centre does: stored or not once the upload has ended,
    // false when the time given ran out while the store still holds it back.
    bool WaitUserFileUpload(std::string object, unsigned timeoutMs) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            waited.push_back(object);
        }
        // The gate is passed outside the lock, so the test can release it and read the lists
        // meanwhile. uploadStored is read only after the wait, so a change made during the wait
        // still counts.
        const bool ended = store.Pass(std::chrono::milliseconds(timeoutMs));
        std::lock_guard<std::mutex> g(lock);
        return ended && uploadStored;
    }
    // The threads inside WaitUserFileUpload now.
    int Waiting() { return store.Waiting(); }
    // The store holds every upload back until ReleaseUploads.
    void HoldUploads() { store.Hold(); }
    void ReleaseUploads() { store.Release(); }
    bool DownloadUserFile(std::string name, IFileDownloadNotify* notify, std::string* local) override
    {
        std::lock_guard<std::mutex> g(lock);
        // An empty name is taken as a withdrawn download: the notifier is recorded and the call
        // fails.
        if (name.empty()) {
            withdrawn.push_back(notify);
            return false;
        }
        downloads.push_back(name);
        if (local)
            *local = downloadDir + "/" + std::filesystem::path(name).filename().string();
        return true;
    }
    DC_LoginInfo* GetUserInfo(DC_LoginInfo* out) override
    {
        // The tests expect this id in the upload folders, as in "order_remark/u42/87232/".
        out->UserId = "u42";
        return out;
    }
    std::mutex lock;
    HoldGate store;
    bool uploadOk = true;      // the upload starts
    bool uploadStored = true;  // and the store confirms it
    std::vector<std::string> waited;
    std::string downloadDir;
    std::vector<std::pair<std::string, std::string>> uploads;
    std::vector<std::string> downloads;
    std::vector<IFileDownloadNotify*> withdrawn;
};

inline TradeDetail MakeTrade(std::int64_t id, const char* breed, const char* month, char direction, char offset,
                             int volume, int tradingDay, std::int64_t time)
{
    TradeDetail trade;
    trade.Id = id;
    trade.BreedCode = breed;
    trade.Month = month;
    trade.Direction = direction;
    trade.Offset = offset;
    trade.Volume = volume;
    trade.TradingDay = tradingDay;
    trade.Time = time;
    return trade;
}

// The note that an add request carried, decoded (the query's value is
// percent-encoded, as every value of a query is).
inline NoteInfo SentNote(const LoopbackRequest& request)
{
    NoteInfo note;
    auto it = request.params.find("content");
    // When the request has no content value, the note stays default-constructed.
    if (it != request.params.end())
        ReadNoteJson(CString(QByteArray::fromPercentEncoding(QByteArray::fromStdString(it->second)).constData()), note);
    return note;
}

class AnnotationFixture : public ::testing::Test {
protected:
    // The editor's icons are copied and the centre and web address are set before any dialog
    // exists. The dialog may load the icons or send requests as soon as it is created.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path() + "/icon");
        fs::copy(fs::path(WQ_ASSETS_DIR) / "icon" / "editor", dir.path() + "/icon/editor",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(dir.path() + "/user/oss");
        centre.downloadDir = dir.path() + "/user/oss";
        CurrentTestCentre() = &centre;
        fakes.web.baseUrl = server.base().c_str();

        // The tests expect contractid "880001" and tradedate "20180904" from this trade, although
        // its time falls on the evening of the 3rd.
        trade = MakeTrade(880001, "RB", "1810", 'S', 'C', 3, 20180904, CTime(2018, 9, 3, 21, 5, 0).GetTime());

        EnsureReplayResources();
        ASSERT_TRUE(owner.Create(IDD_GJ_FILTER, nullptr));
        owner.MoveWindow(0, 0, 420, 640, FALSE);
        owner.ShowWindow(SW_SHOW);
    }
    // The dialog is destroyed before its owner. Then every id in noteIds is removed from the
    // trade.
    void TearDown() override
    {
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
        owner.DestroyWindow();
        // noteIds starts with 4711, the id that addReply returns, so a note saved through the
        // editor is removed as well.
        for (int id : noteIds)
            trade.RemoveNote(id);
    }
    void OpenDialog()
    {
        ASSERT_TRUE(dialog.Create(IDD_BIAOZHU, &owner));
        dialog.MoveWindow(10, 10, 400, 600, FALSE);
        dialog.ShowWindow(SW_SHOW);
        dialog.SetTrade(&trade);
    }
    void AddStoredNote(int id, const NoteInfo& note)
    {
        trade.SetNote(id, EncodeNote(note));
        noteIds.push_back(id);
    }
    // Gives null when the item is not the editor; the tests assert that it is not.
    CWndBZEditor* Editor() { return dynamic_cast<CWndBZEditor*>(dialog.GetDlgItem(CDlgBiaoZhu::kEditorId)); }
    // Returns copies in the order the requests arrived, so requests made later do not change a
    // list already taken.
    std::vector<LoopbackRequest> RequestsTo(const std::string& path) const
    {
        std::vector<LoopbackRequest> out;
        for (const LoopbackRequest& r : server.requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }

    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 4, 10, 0, 0).GetTime()};
    NotesCentre centre;
    // The handler reads these replies on each request, so a test can change them between saves.
    // Any other path gets a plain success.
    std::string addReply = R"({"status":true,"data":4711})";
    std::string deleteReply = R"({"status":true})";
    // Declared after the replies it captures through this, since members are initialised in order
    // of declaration.
    LoopbackHttpServer server{[this](const LoopbackRequest& r) {
        LoopbackResponse response;
        response.body = r.path == "/kvo/data/xContractNote!add.action"   ? addReply
                        : r.path == "/kvo/data/xContractNote!del.action" ? deleteReply
                                                                         : R"({"status":true})";
        return response;
    }};
    TradeDetail trade;
    std::vector<int> noteIds{4711};
    // Declared before the dialog, which is given its address, so the owner is built first and
    // destroyed last.
    CDialog owner{IDD_GJ_FILTER};
    CDlgBiaoZhu dialog{&owner};
};
