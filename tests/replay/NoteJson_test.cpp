/*
 * Tests the note codec and the annotation dialog that lists a trade's notes. Codec tests build one
 * sample note, write it with WriteNoteJson or wrap it with EncodeNote, then read it back with
 * ReadNoteJson and compare field by field. Literal JSON goes through Base64Of so it reaches the
 * reader in the same base64 form. The dialog fixture attaches two encoded notes to a trade in
 * SetUp and removes them in TearDown, so each dialog test starts from the same two rows.
 */
#include "replay/NoteJson.h"

#include <gtest/gtest.h>

#include "common/Base64.h"
#include "platform/base/CTime.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayResources.h"
#include "tests/replay/ReplayFakes.h"

namespace {

// Sets every field but italic, with quotes inside txt, so the test covers both the writer's
// escaping and the reader's default for italic.
NoteInfo SampleNote()
{
    NoteInfo note;
    note.stars = 6;
    note.soundsec = 4;
    note.img = "blank";
    note.sound = "87232/ab12.wav";
    note.datetime = CTime(2018, 9, 3, 21, 5, 0).GetTime();
    note.txt = "突破\"前高\"加仓";
    note.color = RGB(255, 0, 0);
    note.fontsize = 105;
    note.bold = true;
    return note;
}

// Encodes the text's bytes as they are, so tests can hand the reader literal JSON or text that is
// not JSON at all.
CString Base64Of(const CString& text)
{
    const std::string& s = text.ToStdString();
    return Base64Encode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

TEST(NoteJson, WritesTheServiceLayout)
{
    // The expected text fixes the member order, the datetime as local-time text and the colour as
    // one integer (pure red packs to 255). Italic is written as false though the sample never sets
    // it, and the tabs and spaces before detail belong to the layout.
    EXPECT_EQ(WriteNoteJson(SampleNote()),
              CString("{\"stars\":6,\"soundsec\":4,\"img\":\"blank\",\"sound\":\"87232/ab12.wav\","
                      "\"datetime\":\"2018-09-03 21:05:00\",\"detail\":\t\t\t\t  {\"txt\":\"突破\\\"前高\\\"加仓\","
                      "\"color\":255,\"fontsize\":105,\"bold\":true,\"italic\":false}}"));
}

TEST(NoteJson, RoundTripKeepsEveryFieldAndTheQuotes)
{
    NoteInfo read;
    ReadNoteJson(EncodeNote(SampleNote()), read);
    EXPECT_EQ(read.stars, 6);
    EXPECT_EQ(read.soundsec, 4);
    EXPECT_EQ(read.img, CString("blank"));
    EXPECT_EQ(read.sound, CString("87232/ab12.wav"));
    EXPECT_EQ(read.datetime, SampleNote().datetime);
    EXPECT_EQ(read.txt, CString("突破\"前高\"加仓"));
    EXPECT_EQ(read.color, RGB(255, 0, 0));
    EXPECT_EQ(read.fontsize, 105);
    EXPECT_TRUE(read.bold);
    EXPECT_FALSE(read.italic);
}

TEST(NoteJson, BackslashesAndLineBreaksSurvive)
{
    NoteInfo note = SampleNote();
    // CR LF, backslashes and a tab must each be escaped on write and restored exactly on read.
    note.txt = "第一行\r\n路径 C:\\新\\b\t完";
    NoteInfo read;
    ReadNoteJson(EncodeNote(note), read);
    EXPECT_EQ(read.txt, note.txt);
}

TEST(NoteJson, MissingMembersLeaveFieldsAlone)
{
    NoteInfo read;
    read.txt = "keep";
    // Only stars and detail.color are present, so every other field, txt included, must keep its
    // prior value.
    ReadNoteJson(Base64Of(R"({"stars":2,"detail":{"color":5}})"), read);
    EXPECT_EQ(read.stars, 2);
    EXPECT_EQ(read.color, 5u);
    EXPECT_EQ(read.txt, CString("keep"));
    NoteInfo empty;
    ReadNoteJson(Base64Of("not json"), empty);
    ReadNoteJson("", empty);
    EXPECT_TRUE(empty.txt.IsEmpty());
    EXPECT_EQ(empty.stars, 0);
}

TEST(NoteJson, ColoursOutsideThirtyTwoBitsAreIgnored)
{
    // A negative value, one past the 32-bit unsigned maximum, a huge float and a string cannot be
    // a colour, so each must leave the earlier 7 in place.
    for (const char* colour : {"-55", "4294967296", "1e30", "\"red\""}) {
        NoteInfo read;
        read.color = 7;
        ReadNoteJson(Base64Of(std::string(R"({"detail":{"color":)") + colour + "}}"), read);
        EXPECT_EQ(read.color, 7u) << colour;
    }
}

class BiaoZhuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trade.Id = 555001;
        trade.BreedCode = "RB";
        trade.Month = "1810";
        trade.Direction = 'B';
        trade.Offset = 'O';
        trade.Volume = 2;
        trade.Time = CTime(2018, 9, 3, 21, 5, 0).GetTime();
        NoteInfo second = SampleNote();
        second.txt = "第二条";
        // Note 9 is added before note 3, so the order the dialog shows must come from note ids and
        // not from insertion order.
        trade.SetNote(9, EncodeNote(second));
        trade.SetNote(3, EncodeNote(SampleNote()));
    }
    void TearDown() override
    {
        // A TradeDetail's notes are kept under its Id by the process-wide manager, so they are
        // removed here to keep other tests from seeing them.
        trade.RemoveNote(3);
        trade.RemoveNote(9);
    }
    ScopedReplayFakes fakes{CTime(2018, 9, 4, 10, 0, 0).GetTime()};
    TradeDetail trade;
};

TEST_F(BiaoZhuTest, SetTradeLoadsTheNotesInNoteIdOrder)
{
    CDlgBiaoZhu dialog;
    dialog.SetTrade(&trade);
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[0]->GetNote().noteId, 3);
    EXPECT_EQ(dialog.Rows()[1]->GetNote().txt, CString("第二条"));
    EXPECT_EQ(dialog.Rows()[0]->GetNote().title, CString("螺纹钢1810"));
    dialog.SetTrade(&trade);  // the same trade again changes nothing
    EXPECT_EQ(dialog.Rows().size(), 2u);
    dialog.SetTrade(nullptr);
    EXPECT_TRUE(dialog.Rows().empty());
}

TEST_F(BiaoZhuTest, ListScrollsWhenRowsOverflow)
{
    EnsureReplayResources();
    CDialog owner(IDD_GJ_FILTER);
    ASSERT_TRUE(owner.Create(IDD_GJ_FILTER, nullptr));
    owner.MoveWindow(0, 0, 400, 600, FALSE);
    CDlgBiaoZhu dialog(&owner);
    ASSERT_TRUE(dialog.Create(IDD_BIAOZHU, &owner));
    dialog.MoveWindow(0, 0, 300, 560, FALSE);
    dialog.SetTrade(&trade);
    // List: 560 - 4 - 30 - 167 = 359 pixels for 2 rows of 160: they fit.
    EXPECT_EQ(dialog.m_list.Height(), 359);
    // Two rows of 160 take 320 of the 359 pixels, so there is nothing to scroll and the thumb
    // stays empty.
    EXPECT_TRUE(dialog.m_thumb.IsRectEmpty());
    NoteInfo third;
    third.txt = "第三条";
    dialog.AddListItem(true, third);
    ASSERT_FALSE(dialog.m_thumb.IsRectEmpty());
    // Three rows make 480 pixels of content, and the thumb is the list's visible share of it: 359
    // * 359 / 480 = 268 pixels after integer division.
    EXPECT_EQ(dialog.m_thumb.Height(), 359 * 359 / 480);
    EXPECT_EQ(dialog.m_thumb.bottom, dialog.m_list.bottom);  // scrolled to the last row
    // The content is shifted so that the last row ends 5 pixels above the list's end.
    EXPECT_EQ(dialog.Rows()[2]->GetRect().bottom, dialog.m_list.bottom - 5);
    dialog.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
