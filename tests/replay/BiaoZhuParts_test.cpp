// Annotation rows, the note tip and the note editor, driven with mouse and
// key events on the real windows.
#include <fstream>

#include <QApplication>
#include <QKeyEvent>
#include <QtTest/QTest>

#include "platform/base/Clock.h"
#include "platform/ui/Screenshot.h"
#include "replay/BiaoZhuListItem.h"
#include "replay/BiaoZhuTipWnd.h"
#include "replay/WavePlayer.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/AnnotationFixture.h"

namespace {

// Integer midpoint of a CRect, used as the click point for a row's voice or delete rectangle; for
// example CRect(10, 20, 30, 40) gives (20, 30).
QPoint Centre(const CRect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Builds a note with a fixed colour, font size and time, so tests differ only in their text and
// star count.
NoteInfo TextNote(const char* text, int stars)
{
    NoteInfo note;
    note.txt = text;
    note.stars = stars;
    note.color = RGB(230, 120, 60);
    note.fontsize = 120;
    note.datetime = CTime(2018, 9, 3, 21, 6, 0).GetTime();
    return note;
}

// Opens nothing; remembers what it was asked to play.
struct SilentOutput : IVoiceOutput {
    bool Open(const char*) override { return true; }
    bool Play() override { return true; }
    DWORD GetMode() override { return 526; }  // playing until closed
    void Stop() override {}
    void Close() override {}
};

class BiaoZhuRows : public AnnotationFixture {};

} // namespace

TEST_F(BiaoZhuRows, StarsTextAndPictureRowsPaintAndFetchOnlyWhatTheyShow)
{
    NoteInfo stars = TextNote("五颗星里亮两颗", 5);
    AddStoredNote(1, stars);
    // The second note's picture is the literal "blank". The empty download list below shows that
    // such a picture is never fetched.
    NoteInfo blank = TextNote("没有图片", 10);
    blank.img = "blank";
    AddStoredNote(2, blank);
    OpenDialog();
    uitest::Pump(50);
    const UiImage shot = GrabWindow(dialog.GetSafeHwnd());
    const CRect row = dialog.Rows()[0]->GetRect();
    // Star i is the 24 x 20 box from x 14 + 24 i, 10 below the row top.
    auto starColour = [&](int i) { return shot.ColorAt(row.left + 26 + 24 * i, row.top + 21); };
    EXPECT_EQ(starColour(0), RGB(230, 200, 40));
    EXPECT_EQ(starColour(1), RGB(230, 200, 40));
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(starColour(i), RGB(80, 92, 110)) << i;
    // Neither note has a picture or voice: nothing was fetched.
    EXPECT_TRUE(centre.downloads.empty());
    // At offset (80, 75) in the row, the dialog's background colour shows through, where a pending
    // picture would paint black.
    EXPECT_EQ(shot.ColorAt(row.left + 80, row.top + 75), RGB(28, 36, 47)) << "no black picture box";
}

TEST_F(BiaoZhuRows, PictureAndVoiceRowsFetchTheirFileAndWithdrawWhenDropped)
{
    NoteInfo picture = TextNote("带图", 4);
    picture.img = "order_remark/u42/87232/p.png";
    AddStoredNote(1, picture);
    NoteInfo voice;
    voice.sound = "order_remark/u42/87232/v.wav";
    voice.soundsec = 3;
    AddStoredNote(2, voice);
    OpenDialog();
    // OpenDialog asks for both files, in row order: first the picture, then the voice.
    EXPECT_EQ(centre.downloads,
              (std::vector<std::string>{"order_remark/u42/87232/p.png", "order_remark/u42/87232/v.wav"}));
    auto* row = dynamic_cast<CBiaoZhuListItem*>(dialog.Rows()[1].get());
    ASSERT_NE(row, nullptr);
    // The row's local path is the fixture's download folder plus the object's file name.
    EXPECT_EQ(row->GetLocalPath(), CString((centre.downloadDir + "/v.wav").c_str()));
    uitest::Pump(50);
    const UiImage shot = GrabWindow(dialog.GetSafeHwnd());
    const CRect first = dialog.Rows()[0]->GetRect();
    EXPECT_EQ(shot.ColorAt(first.left + 80, first.top + 75), RGB(0, 0, 0)) << "the picture box waits for its file";
    // Takes a snapshot of the withdrawals first, so only those caused by dropping the trade are
    // counted.
    const std::vector<IFileDownloadNotify*> before = centre.withdrawn;
    // Clearing the trade drops both rows. Each row withdraws its download, which makes two more
    // entries.
    dialog.SetTrade(nullptr);
    EXPECT_EQ(centre.withdrawn.size(), before.size() + 2);
}

TEST_F(BiaoZhuRows, VoiceButtonPlaysAndASecondClickStopsAndEmptiesTheQueue)
{
    CWavePlayer player(std::make_unique<SilentOutput>());
    // The override makes the rows use this player, not the program's own.
    CWavePlayer::SetInstanceOverride(&player);
    NoteInfo voice;
    voice.sound = "order_remark/u42/87232/v.wav";
    voice.soundsec = 30;
    AddStoredNote(2, voice);
    OpenDialog();
    // Writes a small file where the row expects its voice, so the voice is found locally.
    std::ofstream(centre.downloadDir + "/v.wav") << "RIFF";
    uitest::Pump(50);
    // Paints once, so the row has laid out its voice rectangle before the next line checks it.
    GrabWindow(dialog.GetSafeHwnd());
    auto* row = dynamic_cast<CBiaoZhuListItem*>(dialog.Rows()[0].get());
    ASSERT_FALSE(row->GetVoiceRect().IsRectEmpty());
    player.Play("order_remark/other.wav", true, false);  // something already queued
    uitest::Click(&dialog, Centre(row->GetVoiceRect()));
    EXPECT_TRUE(row->IsPlaying());
    std::vector<VoiceQueueItem> queue = player.GetQueue();
    ASSERT_EQ(queue.size(), 1u) << "the row's file replaces the queue";
    EXPECT_EQ(queue[0].localPath, row->GetLocalPath());
    // A second click on the same button stops playback, empties the queue and closes the device.
    uitest::Click(&dialog, Centre(row->GetVoiceRect()));
    EXPECT_FALSE(row->IsPlaying());
    EXPECT_TRUE(player.GetQueue().empty());
    EXPECT_FALSE(player.IsDeviceOpen());
    // The player lives on this test's stack. The override is cleared after shutdown, so no later
    // test reaches it.
    player.Shutdown();
    CWavePlayer::SetInstanceOverride(nullptr);
}

TEST_F(BiaoZhuRows, DeleteMarkAsksAndDeletesOnlyOnConfirm)
{
    AddStoredNote(7, TextNote("要删的", 2));
    OpenDialog();
    uitest::Pump(50);
    GrabWindow(dialog.GetSafeHwnd());
    const CRect mark = dynamic_cast<CBiaoZhuListItem*>(dialog.Rows()[0].get())->GetDeleteRect();
    // The confirmation box is declined, so no delete request may follow.
    fakes.boxes.confirm = false;
    uitest::Click(&dialog, Centre(mark));
    ASSERT_EQ(fakes.boxes.messages.size(), 1u);
    EXPECT_EQ(std::get<0>(fakes.boxes.messages[0]), "你确实要删除该条批注吗?");
    EXPECT_EQ(std::get<2>(fakes.boxes.messages[0]), 1);
    EXPECT_EQ(dialog.Rows().size(), 1u);
    // Declining sent nothing to the delete endpoint.
    EXPECT_TRUE(RequestsTo("/kvo/data/xContractNote!del.action").empty());

    fakes.boxes.confirm = true;
    for (const char* reply : {R"({"status":false,"msg":"删除失败"})", ""}) {  // refused, then no answer at all
        deleteReply = reply;
        uitest::Click(&dialog, Centre(mark));
        EXPECT_EQ(dialog.Rows().size(), 1u) << "a note the service keeps stays: " << reply;
        // The trade's note count stays at one after a failed delete.
        EXPECT_EQ(trade.GetNoteCount(), 1);
        EXPECT_EQ(std::get<0>(fakes.boxes.messages.back()), "删除批注失败");
    }
    // Refused where the service no longer keeps the session: the login is
    // offered instead of the failure, and the note stays.
    {
        CountingRenewal renewal;
        // The web session check gives no answer here, which together with the "not logged in"
        // reply leads to the login offer.
        centre.webSession = [](bool) { return DC_SESSION_NO_ANSWER; };
        deleteReply = R"({"status":false,"msg":"not logged in"})";
        const std::size_t told = fakes.boxes.messages.size();
        uitest::Click(&dialog, Centre(mark));
        // The session hook is reset before the checks, so later clicks see the default behaviour.
        centre.webSession = nullptr;
        EXPECT_EQ(renewal.offers.load(), 1) << "the lapsed login was not offered";
        ASSERT_EQ(fakes.boxes.messages.size(), told + 1) << "the refusal was told as a failure";
        // The newest message is still the confirmation, so no failure box was shown.
        EXPECT_EQ(std::get<0>(fakes.boxes.messages.back()), "你确实要删除该条批注吗?");
        EXPECT_EQ(dialog.Rows().size(), 1u);
    }
    deleteReply = R"({"status":true})";
    uitest::Click(&dialog, Centre(mark));
    EXPECT_TRUE(dialog.Rows().empty());
    const auto deletes = RequestsTo("/kvo/data/xContractNote!del.action");
    // Four requests reached the service: refused, unanswered, not logged in, and this successful
    // one. The last one carries the note's id, 7.
    ASSERT_EQ(deletes.size(), 4u);
    EXPECT_EQ(deletes[3].params.at("id"), "7");
    EXPECT_EQ(trade.GetNoteCount(), 0);
}

TEST_F(BiaoZhuRows, TipShowsTrimmedTextNotesAboveTheAnchorAndGoesWhenTheCursorLeaves)
{
    struct Notes : IPiZhuMgr {
        void GetNote(std::int64_t id, std::vector<TradeNote>& out) override
        {
            out.clear();
            if (id == 1)
                out = {{"  第一条  ", 0, "", 0}, {"", 3, "v.wav", 0}, {"   ", 0, "", 0}, {"第二条\r\n两行", 0, "", 0}};
            if (id == 2)
                out = {{"有声音也有字", 4, "v.wav", 0}};
        }
        int GetNoteCount(std::int64_t) override { return 0; }
    } notes;
    CBiaoZhuTipWnd tip(&owner, &notes);
    // The anchor lies far from any real cursor position, so the tip is bound to see the pointer
    // outside it.
    tip.m_anchor = CRect(5000, 5000, 5016, 5016);  // the cursor is elsewhere
    TradeDetail voiceOnly;
    voiceOnly.Id = 2;
    tip.ShowFor(&voiceOnly);
    // A trade whose notes have no text creates no window at all.
    EXPECT_EQ(tip.GetSafeHwnd(), nullptr) << "a trade with only voice notes shows no tip";

    TradeDetail texts;
    texts.Id = 1;
    tip.ShowFor(&texts);
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    EXPECT_EQ(tip.Texts(), (std::vector<CString>{"第一条", "第二条\r\n两行"}));
    CRect window;
    tip.GetWindowRect(&window);
    const auto& rects = tip.TextRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_GT(rects[1].Height(), rects[0].Height()) << "two lines are taller";
    // The tip is 200 wide. Its height is the sum of the text rectangles plus 40.
    EXPECT_EQ(window.Width(), 200);
    EXPECT_EQ(window.Height(), rects[0].Height() + rects[1].Height() + 40);
    // The window sits 100 left of the anchor's left edge (5000 − 100 = 4900). Its bottom is 2
    // above the anchor's top (5000 − 2 = 4998).
    EXPECT_EQ(window.left, 4900);
    EXPECT_EQ(window.bottom, 4998);
    // Keys do not reach the tip's owner through it; the cursor is outside the
    // anchor, so the tip fades out and destroys itself.
    EXPECT_TRUE(uitest::PumpUntil([&] { return tip.GetSafeHwnd() == nullptr; }));
}
