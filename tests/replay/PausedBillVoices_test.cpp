// What a paused bill replay lets the user hear: nothing of its trades' voice
// notes, whether they were still downloading when it paused or belong to a
// card the user moves to meanwhile, until play goes on; a note's own voice
// button still plays at once.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/base/CTime.h"
#include "platform/ui/Screenshot.h"
#include "replay/BiaoZhuListItem.h"
#include "replay/KLineCache.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/VoiceQueue.h"
#include "replay/WavePlayer.h"
#include "replay/WndOrderBackPlay.h"
#include "tests/common/StubTickvault.h"
#include "tests/common/WaitUntil.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/AnnotationFixture.h"
#include "tests/replay/BillWindowFixture.h"
#include "tests/replay/ReplayChartFakes.h"

namespace paused_voices {

using bill_fakes::HeardOutput;

// A player of its own in the program's place, with what it plays heard.
class HeardPlayer : public bill_fakes::HeardPlayer {
public:
    // True when nothing more than `count` voices was played within the
    // window: the player's worker looks at its queue every half second, so
    // four of its rounds fall in it. (A starved worker can only let a fault
    // pass here, never fail a sound player.)
    bool HearsNothingMore(std::size_t count, int windowMs = 2000)
    {
        return !uitest::PumpUntil([&] { return Heard().size() > count; }, windowMs);
    }
};

std::int64_t At(int h, int mi)
{
    return CTime(2018, 9, 4, h, mi, 0).GetTime();
}

// Voice files are there as soon as they are asked for.
class CardsCentre : public bill_fakes::CardCentre {
public:
    CardsCentre() : bill_fakes::CardCentre("/voices/") {}
};
using VoiceNotes = bill_fakes::Notes;
using bill_fakes::VoiceNote;

class PausedBillReplay : public BillWindowFixture<CardsCentre> {
protected:
    // The player of the window's voices: made before the window is and gone
    // after it (TearDown ends the window), as the window hands it its voices
    // to its end.
    HeardPlayer voices;
};

TEST_F(PausedBillReplay, PlaysNoVoiceOfItsTradesUntilPlayGoesOn)
{
    notes.notes[71] = {VoiceNote("order_remark/u/a1.wav"), VoiceNote("order_remark/u/a2.wav")};
    notes.notes[72] = {VoiceNote("order_remark/u/b1.wav")};
    window->AddCard(Trade(71, "RB", At(9, 10)), false);
    window->AddCard(Trade(72, "RB", At(14, 10)), true);
    ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; }));
    WaitForLoad();

    // Paused while the first trade's voices still download: they come, and
    // nothing is heard.
    ClickAt(window->PlayRect);
    ASSERT_TRUE(window->Paused);
    voices.player->OnFileDownloaded(1, "order_remark/u/a1.wav", "");
    voices.player->OnFileDownloaded(1, "order_remark/u/a2.wav", "");
    EXPECT_TRUE(voices.HearsNothingMore(0)) << "a paused replay played " << voices.Heard().front();

    // The user goes to the next card while paused: its voice waits too.
    const CRect next = CardOf(1);
    ASSERT_FALSE(next.IsRectEmpty());
    ClickAt(next);
    ASSERT_EQ(window->Current, 1);
    ASSERT_TRUE(window->Paused);
    voices.player->OnFileDownloaded(1, "order_remark/u/b1.wav", "");
    EXPECT_TRUE(voices.HearsNothingMore(0)) << "a paused replay played " << voices.Heard().front();

    // Play goes on with the card shown: its voice is heard, the first card's are gone.
    WaitForLoad();
    ClickAt(window->PlayRect);
    ASSERT_FALSE(window->Paused);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !voices.Heard().empty(); }, 30000)) << "play went on silent";
    EXPECT_EQ(voices.Heard(), (std::vector<std::string>{"/voices/order_remark/u/b1.wav"}));
}

// Paused while a voice plays: it stops and stays silent, then plays again
// from its start once play goes on.
TEST_F(PausedBillReplay, TheVoiceThatPlayedStaysSilentUntilPlayGoesOn)
{
    notes.notes[81] = {VoiceNote("order_remark/u/c1.wav")};
    window->AddCard(Trade(81, "RB", At(9, 10)), true);
    ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; }));
    WaitForLoad();
    voices.player->OnFileDownloaded(1, "order_remark/u/c1.wav", "");
    ASSERT_TRUE(uitest::PumpUntil([&] { return voices.Heard().size() == 1; }, 30000)) << "the voice never played";

    ClickAt(window->PlayRect);
    ASSERT_TRUE(window->Paused);
    EXPECT_TRUE(voices.HearsNothingMore(1)) << "the paused replay's voice started again";
    ClickAt(window->PlayRect);
    ASSERT_TRUE(uitest::PumpUntil([&] { return voices.Heard().size() == 2; }, 30000)) << "play went on silent";
    EXPECT_EQ(voices.Heard().back(), "/voices/order_remark/u/c1.wav");
}

// A note's voice button is the user's own choice: it plays at once, also
// while the bill replay that the notes were opened from is paused.
class NoteVoiceWhilePaused : public AnnotationFixture {};

TEST_F(NoteVoiceWhilePaused, TheVoiceButtonPlaysAtOnce)
{
    HeardPlayer voices;
    NoteInfo voice;
    voice.sound = "order_remark/u42/87232/v.wav";
    voice.soundsec = 30;
    AddStoredNote(2, voice);
    OpenDialog();
    std::ofstream(centre.downloadDir + "/v.wav") << "RIFF";
    // The row lays out its voice button when it is painted.
    CBiaoZhuListItem* row = nullptr;
    ASSERT_TRUE(uitest::PumpUntil([&] {
        GrabWindow(dialog.GetSafeHwnd());
        row = dialog.Rows().empty() ? nullptr : dynamic_cast<CBiaoZhuListItem*>(dialog.Rows()[0].get());
        return row && !row->GetVoiceRect().IsRectEmpty();
    })) << "the note's row shows no voice button";

    // What a paused bill replay leaves the player with: its trade's voice
    // queued as its own and held, as the replay queues it when the user goes
    // to a card while paused; the voice is there, ready to play.
    VoiceNotes replayNotes;
    replayNotes.notes[7] = {VoiceNote("order_remark/u42/held.wav")};
    CWndOrderBackPlay replay(nullptr, &replayNotes);
    ASSERT_EQ(QueueTradeVoices(replayNotes, 7, *voices.player, true, true, &replay), 1);
    voices.player->OnFileDownloaded(1, "order_remark/u42/held.wav", "");
    ASSERT_TRUE(voices.player->IsHeld(&replay));

    const CRect button = row->GetVoiceRect();
    uitest::Click(&dialog, QPoint(button.CenterPoint().x, button.CenterPoint().y));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !voices.Heard().empty(); }, 30000))
        << "the voice button stayed silent";
    EXPECT_EQ(voices.Heard(), (std::vector<std::string>{row->GetLocalPath().GetString()}));
    // The replay's voice waits for its replay to play on.
    EXPECT_TRUE(voices.player->IsHeld(&replay));
    voices.player->StopAndClear(&replay);
}

} // namespace paused_voices
