// The note editor: styles, stars, the save rules and the voice button.
#include <QApplication>
#include <QKeyEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>

#include "platform/base/Clock.h"
#include "platform/media/SoundDevices.h"
#include "platform/ui/Screenshot.h"
#include "replay/BiaoZhuListItem.h"
#include "replay/PendingNotePosts.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/AnnotationFixture.h"

namespace {

// Whether the file of a program path (written with backslashes) exists.
bool OnDisk(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::exists(path);
}

QPoint Centre(const CRect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class BZEditorTest : public AnnotationFixture {
protected:
    void SetUp() override
    {
        AnnotationFixture::SetUp();
        OpenDialog();
        editor = Editor();
        ASSERT_NE(editor, nullptr);
        uitest::Pump(20);
    }
    void Type(const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(uitest::WidgetOf(&editor->TextBox()), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(uitest::WidgetOf(&editor->TextBox()), &release);
    }
    CString Text()
    {
        CString text;
        editor->TextBox().GetWindowText(text);
        return text;
    }
    std::string LastMessage() const
    {
        return fakes.boxes.messages.empty() ? std::string() : std::get<0>(fakes.boxes.messages.back());
    }
    CWndBZEditor* editor = nullptr;
};

} // namespace

TEST_F(BZEditorTest, StyleButtonsAndStarsSetTheNoteThatIsSaved)
{
    EXPECT_EQ(editor->GetStars(), 10);
    EXPECT_EQ(editor->GetFontSize(), 105);
    uitest::Click(editor, Centre(editor->m_toolButtons[0]));
    EXPECT_TRUE(editor->IsBold());
    uitest::Click(editor, Centre(editor->m_toolButtons[1]));
    EXPECT_TRUE(editor->IsItalic());
    uitest::Click(editor, Centre(editor->m_toolButtons[3]));
    EXPECT_EQ(editor->GetSizeClass(), 1);
    EXPECT_EQ(editor->GetFontSize(), 135);
    uitest::Click(editor, Centre(editor->m_stars5[2]));
    EXPECT_EQ(editor->GetStars(), 6);
    uitest::Click(editor, QPoint(editor->m_starArea.left + 2, editor->m_starArea.top + 2));
    EXPECT_EQ(editor->GetStars(), 0) << "the star area outside a star clears the rating";
    uitest::Click(editor, Centre(editor->m_stars5[4]));

    Type(QString::fromUtf16(u"止损\"离场\""));
    uitest::Click(editor, Centre(editor->m_sendButton));
    const auto adds = RequestsTo("/kvo/data/xContractNote!add.action");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].params.at("contractid"), "880001");
    EXPECT_EQ(adds[0].params.at("tradedate"), "20180904");
    const NoteInfo sent = SentNote(adds[0]);
    EXPECT_EQ(sent.txt, CString("止损\"离场\""));
    EXPECT_EQ(sent.stars, 10);
    EXPECT_EQ(sent.fontsize, 135);
    EXPECT_TRUE(sent.bold);
    EXPECT_TRUE(sent.italic);
    EXPECT_EQ(sent.color, RGB(200, 210, 215));
    EXPECT_EQ(sent.datetime, fakes.now);
    // Saved: the editor is empty again and the dialog shows the new row.
    EXPECT_TRUE(Text().IsEmpty());
    ASSERT_EQ(dialog.Rows().size(), 1u);
    EXPECT_EQ(dialog.Rows()[0]->GetNote().noteId, 4711);
    EXPECT_TRUE(fakes.boxes.messages.empty());
}

TEST_F(BZEditorTest, SaveRefusesEmptyAndOverlongTextAndKeepsTextWhenTheServiceRefuses)
{
    uitest::Click(editor, Centre(editor->m_sendButton));
    EXPECT_EQ(LastMessage(), "内容不能为空");
    EXPECT_EQ(std::get<2>(fakes.boxes.messages.back()), 0);

    editor->TextBox().SetWindowText(std::string(501, 'a').c_str());
    uitest::Click(editor, Centre(editor->m_sendButton));
    EXPECT_EQ(LastMessage(), "文字内容过长");
    EXPECT_TRUE(RequestsTo("/kvo/data/xContractNote!add.action").empty());

    // 500 bytes: 250 Chinese characters of two bytes each.
    CString exact;
    for (int i = 0; i < 250; ++i)
        exact += "中";
    editor->TextBox().SetWindowText(exact);
    addReply = R"({"status":false,"msg":"no"})";
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_EQ(RequestsTo("/kvo/data/xContractNote!add.action").size(), 1u);
    EXPECT_EQ(LastMessage(), "发送数据失败");
    EXPECT_EQ(Text(), exact) << "a refused note stays in the editor";
    EXPECT_TRUE(dialog.Rows().empty());
}

// Refused because the service no longer keeps the session: the login is
// offered instead of the failure, the note stays in the editor, and it goes
// once the user logged in again, without another click.
TEST_F(BZEditorTest, ANoteRefusedForTheLapsedLoginOffersTheLoginAndIsSentOnceLoggedIn)
{
    CountingRenewal renewal;
    centre.webSession = [](bool) { return DC_SESSION_NO_ANSWER; };
    Type(QString::fromUtf16(u"止损"));
    addReply = R"({"status":false,"msg":"no"})";
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_EQ(RequestsTo("/kvo/data/xContractNote!add.action").size(), 1u);
    EXPECT_TRUE(fakes.boxes.messages.empty()) << "the refusal was told as a failure: " << LastMessage();
    EXPECT_EQ(renewal.offers.load(), 1) << "the lapsed login was not offered";
    EXPECT_EQ(Text(), CString("止损"));

    centre.webSession = nullptr;
    addReply = R"({"status":true,"data":4711})";
    ++renewal.logins;
    EXPECT_TRUE(uitest::PumpUntil([&] { return !dialog.Rows().empty(); }, 10000))
        << "the note was not sent once logged in";
    const auto adds = RequestsTo("/kvo/data/xContractNote!add.action");
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(SentNote(adds[1]).txt, CString("止损"));
    EXPECT_TRUE(Text().IsEmpty());
    EXPECT_EQ(renewal.offers.load(), 1);
}

TEST_F(BZEditorTest, APictureThatFailsToUploadIsSentAsBlankAndTheCloseMarkDetachesIt)
{
    const std::string picture = dir.path() + "/chart.png";
    std::filesystem::copy_file(std::string(WQ_ASSETS_DIR) + "/icon/editor/star0.png", picture);
    editor->AttachPicture(picture.c_str());
    ASSERT_FALSE(editor->m_pictureRect.IsRectEmpty());
    CRect box;
    editor->TextBox().GetWindowRect(&box);
    editor->ScreenToClient(&box);
    EXPECT_EQ(box.left, editor->m_pictureRect.right) << "the text box moves right of the picture";
    EXPECT_EQ(editor->m_pictureRect.Width(), editor->m_pictureRect.Height() * 18 / 10);

    uitest::Click(editor, Centre(editor->m_pictureClose));
    EXPECT_TRUE(editor->GetPicture().IsEmpty());
    editor->AttachPicture(picture.c_str());

    centre.uploadOk = false;
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_EQ(centre.uploads.size(), 1u);
    EXPECT_EQ(centre.uploads[0].second, "order_remark/u42//") << "no voice note yet: the segment is empty";
    auto adds = RequestsTo("/kvo/data/xContractNote!add.action");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(SentNote(adds[0]).img, CString("blank"));
    EXPECT_EQ(LastMessage(), "图片上传失败");
    EXPECT_TRUE(editor->GetPicture().IsEmpty());

    // Started but never confirmed by the store: the same, and the note waits
    // for the answer (off the interface thread) before it names the object.
    centre.uploadOk = true;
    centre.uploadStored = false;
    editor->AttachPicture(picture.c_str());
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return RequestsTo("/kvo/data/xContractNote!add.action").size() == 2; }));
    EXPECT_EQ(centre.waited.size(), 1u);
    EXPECT_FALSE(editor->IsSending());
    adds = RequestsTo("/kvo/data/xContractNote!add.action");
    EXPECT_EQ(SentNote(adds[1]).img, CString("blank"));

    centre.uploadStored = true;
    fakes.boxes.messages.clear();
    editor->AttachPicture(picture.c_str());
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return RequestsTo("/kvo/data/xContractNote!add.action").size() == 3; }));
    adds = RequestsTo("/kvo/data/xContractNote!add.action");
    EXPECT_EQ(SentNote(adds[2]).img.GetString(), centre.waited.back());
    EXPECT_TRUE(fakes.boxes.messages.empty());
}

TEST_F(BZEditorTest, CtrlEnterSavesAndEnterAloneStartsANewLine)
{
    Type("a");
    QTest::keyClick(uitest::WidgetOf(&editor->TextBox()), Qt::Key_Return);
    Type("b");
    EXPECT_EQ(Text().Find("\n") >= 0 || Text().Find("\r") >= 0, true);
    EXPECT_TRUE(RequestsTo("/kvo/data/xContractNote!add.action").empty());
    QTest::keyClick(uitest::WidgetOf(&editor->TextBox()), Qt::Key_Return, Qt::ControlModifier);
    const auto adds = RequestsTo("/kvo/data/xContractNote!add.action");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(SentNote(adds[0]).txt.Left(1), CString("a"));
}

TEST_F(BZEditorTest, VoicePressRecordsAndSendsToTheVoiceFolderUnlessTooShort)
{
    if (!media::HasDefaultSoundDevice(true))
        GTEST_SKIP() << "no sound input; the test command starts a silent one";
    DWORD tick = 100000;
    SetTickCountSource([&tick] { return tick; });
    // Shorter than a second: nothing is uploaded or sent, and nothing lingers.
    uitest::MousePress(editor, Centre(editor->m_voiceButton));
    EXPECT_TRUE(editor->IsRecording());
    const CString firstPath = editor->GetRecordingPath();
    EXPECT_NE(firstPath.Find("\\user\\tmp\\20180904100000_"), -1) << firstPath.GetString();
    ASSERT_TRUE(uitest::PumpUntil([&] { return editor->GetRecordedBytes() > 0; })) << "the microphone gave nothing";
    tick += 900;
    uitest::MouseRelease(editor, Centre(editor->m_voiceButton));
    EXPECT_FALSE(editor->IsRecording());
    EXPECT_TRUE(centre.uploads.empty());
    EXPECT_EQ(editor->GetFolderSegment(), CString("87232"));

    uitest::MousePress(editor, Centre(editor->m_voiceButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return editor->GetRecordedBytes() > 0; })) << "the microphone gave nothing";
    tick += 2600;
    uitest::MouseRelease(editor, Centre(editor->m_voiceButton));
    ResetTickCountSource();
    ASSERT_EQ(centre.uploads.size(), 1u);
    EXPECT_EQ(centre.uploads[0].second, "order_remark/u42/87232/");
    ASSERT_TRUE(uitest::PumpUntil([&] { return RequestsTo("/kvo/data/xContractNote!add.action").size() == 1; }));
    auto adds = RequestsTo("/kvo/data/xContractNote!add.action");
    const NoteInfo sent = SentNote(adds[0]);
    EXPECT_EQ(sent.soundsec, 2);
    EXPECT_EQ(sent.sound.Find("order_remark/u42/87232/"), 0);
    EXPECT_TRUE(sent.txt.IsEmpty());
    EXPECT_FALSE(OnDisk(centre.uploads[0].first)) << "the uploaded recording is deleted";

    // A recording the store never confirms is not posted, and the user hears
    // of it; the recording is kept, and the next save sends it.
    centre.uploadStored = false;
    SetTickCountSource([&tick] { return tick; });
    uitest::MousePress(editor, Centre(editor->m_voiceButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return editor->GetRecordedBytes() > 0; })) << "the microphone gave nothing";
    tick += 3700;
    uitest::MouseRelease(editor, Centre(editor->m_voiceButton));
    ASSERT_EQ(centre.uploads.size(), 2u);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
    EXPECT_EQ(RequestsTo("/kvo/data/xContractNote!add.action").size(), 1u);
    EXPECT_EQ(LastMessage(), "语音上传失败");
    EXPECT_TRUE(OnDisk(centre.uploads[1].first)) << "the failed recording is kept";
    EXPECT_EQ(editor->GetPendingVoice().GetString(), centre.uploads[1].first);

    centre.uploadStored = true;
    tick += 60000;  // the retry comes later: the note keeps the recording's length
    uitest::Click(editor, Centre(editor->m_sendButton));
    ResetTickCountSource();
    ASSERT_TRUE(uitest::PumpUntil([&] { return RequestsTo("/kvo/data/xContractNote!add.action").size() == 2; }));
    adds = RequestsTo("/kvo/data/xContractNote!add.action");
    ASSERT_EQ(centre.uploads.size(), 3u);
    EXPECT_EQ(centre.uploads[2].first, centre.uploads[1].first) << "the kept recording is sent";
    EXPECT_EQ(SentNote(adds[1]).soundsec, 3);
    EXPECT_FALSE(OnDisk(centre.uploads[1].first)) << "sent, the recording goes";
    EXPECT_TRUE(editor->GetPendingVoice().IsEmpty());
}

TEST_F(BZEditorTest, ReviewScreenshot)
{
    NoteInfo text;
    text.txt = "突破前高加仓，止损放在前低下方";
    text.stars = 8;
    text.color = RGB(240, 200, 80);
    text.fontsize = 120;
    text.bold = true;
    text.title = "螺纹钢1810";
    text.datetime = CTime(2018, 9, 3, 21, 6, 0).GetTime();
    dialog.AddListItem(false, text);
    NoteInfo voice;
    voice.sound = "order_remark/u42/87232/v.wav";
    voice.soundsec = 7;
    voice.stars = 4;
    voice.title = "螺纹钢1810";
    voice.datetime = CTime(2018, 9, 3, 21, 8, 0).GetTime();
    dialog.AddListItem(true, voice);
    Type(QString::fromUtf16(u"回踩均线再看"));
    uitest::Pump(50);
    std::filesystem::create_directories(WQ_SCREENS_DIR);
    EXPECT_TRUE(SaveWindowPng(dialog.GetSafeHwnd(), WQ_SCREENS_DIR "/annotation_editor.png"));
    // No reference: the text box's caret blinks.
}

namespace {

// The annotation window of a second trade, which the user may open while a
// note of the first one is still on its way.
class BZEditorTradeChangeTest : public BZEditorTest {
protected:
    void SetUp() override
    {
        BZEditorTest::SetUp();
        other = MakeTrade(990002, "M", "1901", 'B', 'O', 1, 20180905, CTime(2018, 9, 4, 21, 30, 0).GetTime());
    }
    void TearDown() override
    {
        centre.ReleaseUploads();
        for (int id : noteIds)
            other.RemoveNote(id);
        BZEditorTest::TearDown();
    }
    std::vector<LoopbackRequest> Adds() const { return RequestsTo("/kvo/data/xContractNote!add.action"); }
    // Records a voice note of about `seconds` seconds; needs a microphone.
    void Record(DWORD& tick, DWORD seconds)
    {
        uitest::MousePress(editor, Centre(editor->m_voiceButton));
        ASSERT_TRUE(uitest::PumpUntil([&] { return editor->GetRecordedBytes() > 0; })) << "the microphone gave nothing";
        tick += seconds * 1000 + 700;
        uitest::MouseRelease(editor, Centre(editor->m_voiceButton));
    }
    TradeDetail other;
};

} // namespace

TEST_F(BZEditorTradeChangeTest, ANoteWhosePictureIsUploadingIsPostedForTheTradeItWasSavedFor)
{
    const std::string picture = dir.path() + "/chart.png";
    std::filesystem::copy_file(std::string(WQ_ASSETS_DIR) + "/icon/editor/star0.png", picture);
    editor->AttachPicture(picture.c_str());
    Type(QString::fromUtf16(u"回踩买入"));
    centre.HoldUploads();
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(editor->IsSending());
    dialog.SetTrade(&other);  // the user opens another card's notes meanwhile
    ASSERT_TRUE(uitest::PumpUntil([&] { return centre.Waiting() == 1; })) << "the upload is not on its way";
    centre.ReleaseUploads();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Adds().size() == 1 && !editor->IsSending(); }));
    EXPECT_EQ(Adds()[0].params.at("contractid"), "880001");
    EXPECT_EQ(Adds()[0].params.at("tradedate"), "20180904");
    EXPECT_EQ(SentNote(Adds()[0]).txt, CString("回踩买入"));
    EXPECT_EQ(SentNote(Adds()[0]).img.GetString(), centre.uploads.at(0).second + "chart.png");
    EXPECT_EQ(trade.GetNoteCount(), 1);
    EXPECT_EQ(other.GetNoteCount(), 0);
    EXPECT_TRUE(dialog.Rows().empty()) << "the other trade's window listed the note";
    EXPECT_TRUE(editor->GetPicture().IsEmpty()) << "a saved note empties the editor";

    dialog.SetTrade(&trade);
    ASSERT_EQ(dialog.Rows().size(), 1u);
    EXPECT_EQ(dialog.Rows()[0]->GetNote().txt, CString("回踩买入"));
    EXPECT_TRUE(fakes.boxes.messages.empty());
}

// A recording whose upload failed is kept and shown with its length; the
// next save sends it with what was typed meanwhile, as two notes, for the
// trade shown when the save was pressed.
TEST_F(BZEditorTradeChangeTest, AKeptRecordingShowsAndGoesWithTheTypedTextToTheTradeOfTheSave)
{
    if (!media::HasDefaultSoundDevice(true))
        GTEST_SKIP() << "no sound input; the test command starts a silent one";
    DWORD tick = 100000;
    SetTickCountSource([&tick] { return tick; });
    centre.uploadStored = false;
    Record(tick, 3);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
    EXPECT_EQ(LastMessage(), "语音上传失败");
    EXPECT_TRUE(Adds().empty());
    ASSERT_FALSE(editor->GetPendingVoice().IsEmpty());
    const std::string kept = editor->GetPendingVoice().GetString();
    EXPECT_EQ(editor->VoiceHint(), CString("时长:3秒")) << "the kept recording does not show";

    centre.uploadStored = true;
    Type(QString::fromUtf16(u"止损上移"));
    centre.HoldUploads();
    uitest::Click(editor, Centre(editor->m_sendButton));
    ResetTickCountSource();
    ASSERT_TRUE(editor->IsSending());
    dialog.SetTrade(&other);
    ASSERT_TRUE(uitest::PumpUntil([&] { return centre.Waiting() == 1; })) << "the upload is not on its way";
    centre.ReleaseUploads();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Adds().size() == 2 && !editor->IsSending(); }))
        << Adds().size() << " notes sent";
    const auto adds = Adds();
    EXPECT_EQ(adds[0].params.at("contractid"), "880001");
    EXPECT_EQ(adds[1].params.at("contractid"), "880001");
    const NoteInfo voice = SentNote(adds[0]);
    EXPECT_EQ(voice.soundsec, 3);
    EXPECT_EQ(voice.sound.GetString(), centre.uploads.back().second + std::filesystem::path(kept).filename().string());
    EXPECT_TRUE(voice.txt.IsEmpty());
    const NoteInfo text = SentNote(adds[1]);
    EXPECT_EQ(text.txt, CString("止损上移"));
    EXPECT_TRUE(text.sound.IsEmpty());
    EXPECT_EQ(other.GetNoteCount(), 0);
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_TRUE(editor->GetPendingVoice().IsEmpty());
    EXPECT_TRUE(editor->VoiceHint().IsEmpty());
    EXPECT_TRUE(Text().IsEmpty());
}

// A recording kept after its upload failed stays through a press of the
// voice button too short to count; only a new recording of its own takes
// its place.
TEST_F(BZEditorTradeChangeTest, AShortPressKeepsTheRecordingAndOnlyANewRecordingReplacesIt)
{
    if (!media::HasDefaultSoundDevice(true))
        GTEST_SKIP() << "no sound input; the test command starts a silent one";
    DWORD tick = 100000;
    SetTickCountSource([&tick] { return tick; });
    centre.uploadStored = false;
    Record(tick, 3);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
    ASSERT_EQ(LastMessage(), "语音上传失败");
    const std::string kept = editor->GetPendingVoice().GetString();
    ASSERT_FALSE(kept.empty());
    ASSERT_TRUE(OnDisk(kept));

    uitest::MousePress(editor, Centre(editor->m_voiceButton));
    const std::string shortOne = editor->GetRecordingPath().GetString();
    ASSERT_TRUE(uitest::PumpUntil([&] { return editor->GetRecordedBytes() > 0; })) << "the microphone gave nothing";
    tick += 400;
    uitest::MouseRelease(editor, Centre(editor->m_voiceButton));
    uitest::Pump();
    EXPECT_TRUE(OnDisk(kept)) << "a short press deleted the kept recording";
    EXPECT_EQ(editor->GetPendingVoice().GetString(), kept);
    EXPECT_EQ(editor->VoiceHint(), CString("时长:3秒"));
    EXPECT_FALSE(OnDisk(shortOne)) << "the short press's own recording lingers";
    EXPECT_EQ(centre.uploads.size(), 1u);

    centre.uploadStored = true;
    Record(tick, 2);
    ResetTickCountSource();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Adds().size() == 1 && !editor->IsSending(); }));
    ASSERT_EQ(centre.uploads.size(), 2u);
    EXPECT_NE(centre.uploads[1].first, kept);
    EXPECT_EQ(SentNote(Adds()[0]).soundsec, 2);
    EXPECT_FALSE(OnDisk(kept)) << "the recording that was replaced lingers";
    EXPECT_TRUE(editor->GetPendingVoice().IsEmpty());
}

// The editor goes (the replay's tab closed, the program's end) while the
// picture of a saved note uploads: the note is posted for its trade once the
// store holds the picture, and the program's end waits for it.
TEST_F(BZEditorTradeChangeTest, ANoteSavedWhileItsPictureUploadsIsPostedAfterTheEditorWent)
{
    Type("a");
    editor->AttachPicture((std::string(WQ_ASSETS_DIR) + "/icon/editor/star0.png").c_str());
    centre.HoldUploads();
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(editor->IsSending());
    ASSERT_TRUE(uitest::PumpUntil([&] { return centre.Waiting() == 1; }));
    dialog.DestroyWindow();
    EXPECT_TRUE(Adds().empty()) << "posted before the store held the picture";
    centre.ReleaseUploads();
    EXPECT_TRUE(WaitForPendingNotes(60000)) << "the note's save did not end";
    ASSERT_EQ(Adds().size(), 1u) << "the note was lost with its editor";
    EXPECT_EQ(Adds()[0].params.at("contractid"), "880001");
    EXPECT_EQ(SentNote(Adds()[0]).txt, CString("a"));
    EXPECT_EQ(SentNote(Adds()[0]).img.GetString(), centre.uploads.at(0).second + "star0.png");
    EXPECT_EQ(trade.GetNoteCount(), 1);
    uitest::Pump();
    EXPECT_TRUE(fakes.boxes.messages.empty());
}

// The store refuses the picture after the editor went: the note goes without
// it, as the editor would have sent it, and the user is told.
TEST_F(BZEditorTradeChangeTest, APictureRefusedAfterTheEditorWentIsToldAndTheNoteGoesWithoutIt)
{
    Type("b");
    editor->AttachPicture((std::string(WQ_ASSETS_DIR) + "/icon/editor/star0.png").c_str());
    centre.uploadStored = false;
    centre.HoldUploads();
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return centre.Waiting() == 1; }));
    dialog.DestroyWindow();
    centre.ReleaseUploads();
    EXPECT_TRUE(WaitForPendingNotes(60000));
    ASSERT_EQ(Adds().size(), 1u);
    EXPECT_EQ(SentNote(Adds()[0]).img, CString("blank"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !fakes.boxes.messages.empty(); })) << "the user was told nothing";
    EXPECT_EQ(LastMessage(), "图片上传失败");
}

// At the program's end a note whose attachment the store still holds back
// is waited for within the bound, then called off: nothing of it asks the
// centre or the service afterwards.
TEST_F(BZEditorTradeChangeTest, TheProgramsEndWaitsForATakenOverNoteWithinItsBound)
{
    Type("c");
    editor->AttachPicture((std::string(WQ_ASSETS_DIR) + "/icon/editor/star0.png").c_str());
    centre.HoldUploads();
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return centre.Waiting() == 1; }));
    dialog.DestroyWindow();
    EXPECT_FALSE(WaitForPendingNotes(200)) << "the held-back upload ended by itself";
    EXPECT_EQ(centre.Waiting(), 0) << "the called-off wait goes on asking the centre";
    centre.ReleaseUploads();
    EXPECT_TRUE(WaitForPendingNotes(0));
    EXPECT_TRUE(Adds().empty());
}

// A recording whose upload runs when the editor goes, with text typed to
// follow it: both notes go, in that order, once the store holds the
// recording.
TEST_F(BZEditorTradeChangeTest, ARecordingAndTheTextAfterItArePostedAfterTheEditorWent)
{
    if (!media::HasDefaultSoundDevice(true))
        GTEST_SKIP() << "no sound input; the test command starts a silent one";
    DWORD tick = 100000;
    SetTickCountSource([&tick] { return tick; });
    centre.uploadStored = false;
    Record(tick, 2);
    ResetTickCountSource();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
    fakes.boxes.messages.clear();  // the first upload failed: the recording is kept
    const std::string kept = editor->GetPendingVoice().GetString();
    ASSERT_FALSE(kept.empty());
    centre.uploadStored = true;
    Type(QString::fromUtf16(u"止盈"));
    centre.HoldUploads();
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return centre.Waiting() == 1; }));
    dialog.DestroyWindow();
    centre.ReleaseUploads();
    EXPECT_TRUE(WaitForPendingNotes(60000));
    const auto adds = Adds();
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(SentNote(adds[0]).soundsec, 2);
    EXPECT_EQ(SentNote(adds[0]).sound.GetString(),
              centre.uploads.back().second + std::filesystem::path(kept).filename().string());
    EXPECT_EQ(SentNote(adds[1]).txt, CString("止盈"));
    EXPECT_FALSE(OnDisk(kept)) << "the stored recording was left behind";
    uitest::Pump();
    EXPECT_TRUE(fakes.boxes.messages.empty());
}

namespace {

// The service forgets the login while the user writes: saves are refused
// and the keep-alive says the session is gone, until the user logs in.
class BZEditorLapsedLoginTest : public BZEditorTradeChangeTest {
protected:
    void LoginLapses()
    {
        centre.webSession = [](bool) { return DC_SESSION_NO_ANSWER; };
        addReply = R"({"status":false,"code":"1001","msg":"not logged in"})";
    }
    void LogIn()
    {
        centre.webSession = nullptr;
        addReply = R"({"status":true,"data":4711})";
        ++renewal.logins;
    }
    std::string Picture()
    {
        const std::string picture = dir.path() + "/chart.png";
        if (!std::filesystem::exists(picture))
            std::filesystem::copy_file(std::string(WQ_ASSETS_DIR) + "/icon/editor/star0.png", picture);
        return picture;
    }
    CountingRenewal renewal;
};

} // namespace

// A save refused for the lapsed login is kept whole in the editor, text,
// picture, recording or a mix, while the user opens another trade's notes;
// after the login each of its notes goes once to the trade it was saved for,
// with the time it was saved, and what the store holds already is not
// uploaded again.
TEST_F(BZEditorLapsedLoginTest, ARefusedSaveOfEveryKindGoesWholeToItsTradeAfterTheLogin)
{
    const bool microphone = media::HasDefaultSoundDevice(true);
    struct Case {
        const char* name;
        bool voice, text, picture;
    };
    const Case cases[] = {{"text", false, true, false},
                          {"picture with text", false, true, true},
                          {"picture alone", false, false, true},
                          {"voice", true, false, false},
                          {"voice with text and picture", true, true, true}};
    DWORD tick = 100000;
    SetTickCountSource([&tick] { return tick; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.voice && !microphone)
            continue;  // the test command starts a silent sound input
        dialog.SetTrade(&trade);
        uitest::Pump();
        const std::size_t uploadsBefore = centre.uploads.size(), addsBefore = Adds().size();
        const int offersBefore = renewal.offers.load();
        const std::int64_t savedAt = fakes.now;
        LoginLapses();
        if (c.text)
            Type(QString::fromUtf16(u"止损上移"));
        if (c.picture)
            editor->AttachPicture(Picture().c_str());
        if (c.voice) {
            Record(tick, 2);
            ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
        } else {
            uitest::Click(editor, Centre(editor->m_sendButton));
            ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
        }
        // The recording's release sends its note alone; a save sends the typed one.
        const std::size_t refused = Adds().size() - addsBefore;
        EXPECT_EQ(refused, 1u);
        const std::size_t uploads = centre.uploads.size() - uploadsBefore;
        ASSERT_EQ(uploads, std::size_t(c.voice) + std::size_t(c.picture && !c.voice));
        EXPECT_EQ(renewal.offers.load(), offersBefore + 1) << "the lapsed login was not offered";
        EXPECT_TRUE(fakes.boxes.messages.empty()) << LastMessage();
        EXPECT_TRUE(editor->IsSaveHeld());
        const std::string recording = editor->GetPendingVoice().GetString();
        if (c.voice) {
            EXPECT_TRUE(OnDisk(recording)) << "the refused note's recording is gone";
            EXPECT_FALSE(editor->GetPendingVoiceObject().IsEmpty());
        }
        EXPECT_EQ(Text(), c.text ? CString("止损上移") : CString());
        EXPECT_EQ(editor->GetPicture().IsEmpty(), !c.picture);

        // Another card's notes, later; a refused save does not go there.
        dialog.SetTrade(&other);
        fakes.now += 300;
        uitest::Pump();
        LogIn();
        const std::size_t notes = std::size_t(c.voice) + std::size_t(c.text || c.picture);
        // Sent, nothing sending and nothing held: nothing more can go.
        ASSERT_TRUE(uitest::PumpUntil([&] { return Adds().size() - addsBefore >= refused + notes &&
                                                   !editor->IsSending() && !editor->IsSaveHeld(); }, 20000))
            << "the held save was not sent after the login";
        const auto adds = Adds();
        ASSERT_EQ(adds.size() - addsBefore, refused + notes) << "a note was sent twice";
        std::size_t voices = 0, typed = 0;
        for (std::size_t i = adds.size() - notes; i < adds.size(); ++i) {
            EXPECT_EQ(adds[i].params.at("contractid"), "880001") << "a held note went to the trade shown now";
            const NoteInfo sent = SentNote(adds[i]);
            EXPECT_EQ(sent.datetime, savedAt) << "the note does not carry the time it was saved";
            if (!sent.sound.IsEmpty()) {
                ++voices;
                EXPECT_EQ(sent.soundsec, 2);
                EXPECT_EQ(sent.sound.GetString(), centre.uploads[uploadsBefore].second +
                                                      std::filesystem::path(recording).filename().string());
            } else {
                ++typed;
                EXPECT_EQ(sent.txt, c.text ? CString("止损上移") : CString());
                if (c.picture)
                    EXPECT_EQ(sent.img.GetString(), centre.uploads.back().second + "chart.png");
            }
        }
        EXPECT_EQ(voices, std::size_t(c.voice));
        EXPECT_EQ(typed, std::size_t(c.text || c.picture));
        EXPECT_EQ(centre.uploads.size() - uploadsBefore, std::size_t(c.voice) + std::size_t(c.picture))
            << "an attachment the store held was uploaded again";
        EXPECT_EQ(other.GetNoteCount(), 0);
        EXPECT_FALSE(editor->IsSaveHeld());
        EXPECT_TRUE(Text().IsEmpty());
        EXPECT_TRUE(editor->GetPicture().IsEmpty());
        EXPECT_TRUE(editor->GetPendingVoice().IsEmpty());
        if (c.voice)
            EXPECT_FALSE(OnDisk(recording)) << "the sent recording lingers";
        EXPECT_EQ(renewal.offers.load(), offersBefore + 1);
        EXPECT_TRUE(fakes.boxes.messages.empty()) << LastMessage();
    }
    ResetTickCountSource();
}

// The notes window goes (its replay closed) while a refused save waits for
// the login: the save waits on without it and goes to its trade after the
// login, without uploading again what the store holds. One still waiting
// at the program's end is written to the log at once.
TEST_F(BZEditorLapsedLoginTest, ARefusedSaveWaitsForTheLoginAfterItsWindowWent)
{
    LoginLapses();
    Type(QString::fromUtf16(u"回踩买入"));
    editor->AttachPicture(Picture().c_str());
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
    ASSERT_TRUE(editor->IsSaveHeld());
    ASSERT_EQ(centre.uploads.size(), 1u);
    const std::int64_t savedAt = fakes.now;
    dialog.DestroyWindow();
    fakes.now += 600;
    const unsigned looked = renewal.loginQueries;
    ASSERT_TRUE(uitest::PumpUntil([&] { return renewal.loginQueries >= looked + 3; }, 30000))
        << "nothing waits for the login";
    EXPECT_EQ(Adds().size(), 1u) << "sent before the login";

    LogIn();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Adds().size() == 2; }, 20000)) << "the held note was lost with its window";
    EXPECT_TRUE(WaitForPendingNotes(60000));
    const auto adds = Adds();
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(adds[1].params.at("contractid"), "880001");
    const NoteInfo sent = SentNote(adds[1]);
    EXPECT_EQ(sent.txt, CString("回踩买入"));
    EXPECT_EQ(sent.img.GetString(), centre.uploads.at(0).second + "chart.png");
    EXPECT_EQ(sent.datetime, savedAt);
    EXPECT_EQ(centre.uploads.size(), 1u) << "the stored picture was uploaded again";
    EXPECT_EQ(trade.GetNoteCount(), 1);
    uitest::Pump();
    EXPECT_TRUE(fakes.boxes.messages.empty()) << LastMessage();

    // Again, and the program ends before any login: nothing is sent, the
    // end does not wait for a login.
    OpenDialog();
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    LoginLapses();
    Type("c");
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(editor->IsSaveHeld());
    dialog.DestroyWindow();
    EXPECT_TRUE(WaitForPendingNotes(0)) << "a note waiting for a login held the program's end";
    EXPECT_EQ(Adds().size(), 3u);
}

// The user discards a refused save: the kept recording with its discard
// mark, the typed note by emptying the editor. Nothing of it goes after the
// login, and the recording is gone.
TEST_F(BZEditorLapsedLoginTest, ADiscardedRefusedSaveIsNotSentAfterTheLogin)
{
    if (!media::HasDefaultSoundDevice(true))
        GTEST_SKIP() << "no sound input; the test command starts a silent one";
    DWORD tick = 100000;
    SetTickCountSource([&tick] { return tick; });
    LoginLapses();
    Record(tick, 3);
    ResetTickCountSource();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSending(); }));
    ASSERT_TRUE(editor->IsSaveHeld());
    const std::string recording = editor->GetPendingVoice().GetString();
    ASSERT_TRUE(OnDisk(recording));
    EXPECT_EQ(editor->VoiceHint(), CString("时长:3秒"));
    // While it waits, the voice button records nothing over it.
    uitest::MousePress(editor, Centre(editor->m_voiceButton));
    EXPECT_FALSE(editor->IsRecording());
    uitest::MouseRelease(editor, Centre(editor->m_voiceButton));
    EXPECT_EQ(editor->GetPendingVoice().GetString(), recording);

    uitest::Click(editor, Centre(editor->m_voiceDiscard));
    EXPECT_TRUE(editor->GetPendingVoice().IsEmpty());
    EXPECT_FALSE(OnDisk(recording)) << "the discarded recording lingers";
    EXPECT_FALSE(editor->IsSaveHeld());

    Type("x");
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(editor->IsSaveHeld());
    editor->TextBox().SetWindowText("");
    uitest::Pump();
    EXPECT_FALSE(editor->IsSaveHeld()) << "an emptied note still waits for the login";
    const std::size_t refused = Adds().size();
    LogIn();
    // A held save looks for the login every half second: three looks' time.
    EXPECT_FALSE(uitest::PumpUntil([&] { return Adds().size() > refused; }, 1500))
        << "a discarded note was sent after the login";
    EXPECT_EQ(centre.uploads.size(), 1u);
}

// Saved again by hand while it waits for the login, from another trade's
// notes: the held note goes again to its own trade, and once.
TEST_F(BZEditorLapsedLoginTest, ARefusedSaveSavedAgainByHandKeepsItsTrade)
{
    LoginLapses();
    Type("y");
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(editor->IsSaveHeld());
    dialog.SetTrade(&other);
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_EQ(Adds().size(), 2u);
    EXPECT_EQ(Adds()[1].params.at("contractid"), "880001") << "the held note went to the trade shown now";
    EXPECT_TRUE(editor->IsSaveHeld());
    EXPECT_EQ(renewal.offers.load(), 2) << "the user's own save was not offered the login";
    LogIn();
    uitest::Click(editor, Centre(editor->m_sendButton));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !editor->IsSaveHeld() && Text().IsEmpty(); }, 20000));
    uitest::Pump();
    ASSERT_EQ(Adds().size(), 3u) << "the note was sent twice";
    EXPECT_EQ(Adds()[2].params.at("contractid"), "880001");
    EXPECT_EQ(trade.GetNoteCount(), 1);
    EXPECT_EQ(other.GetNoteCount(), 0);
}
