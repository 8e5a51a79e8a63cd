// A voice note recorded while a text note is half typed goes alone: the
// release of the voice button sends the recording, and the typed text stays
// in the editor until the user saves it.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/base/Clock.h"
#include "platform/media/SoundDevices.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/AnnotationFixture.h"

namespace typed_text_and_voice {

class HalfTypedNote : public AnnotationFixture {
protected:
    void SetUp() override
    {
        AnnotationFixture::SetUp();
        OpenDialog();
        editor = Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(uitest::PumpUntil([&] { return editor->TextBox().IsWindowVisible() != FALSE; }));
    }
    void Type(const QString& text)
    {
        QWidget* box = uitest::WidgetOf(&editor->TextBox());
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(box, &release);
    }
    CString Typed()
    {
        CString text;
        editor->TextBox().GetWindowText(text);
        return text;
    }
    QPoint VoiceButton() const
    {
        return QPoint(editor->m_voiceButton.CenterPoint().x, editor->m_voiceButton.CenterPoint().y);
    }
    std::vector<NoteInfo> Sent()
    {
        std::vector<NoteInfo> notes;
        for (const LoopbackRequest& r : RequestsTo("/kvo/data/xContractNote!add.action"))
            notes.push_back(SentNote(r));
        return notes;
    }
    CWndBZEditor* editor = nullptr;
};

TEST_F(HalfTypedNote, ReleasingTheVoiceButtonSendsTheRecordingAloneAndKeepsTheText)
{
    if (!media::HasDefaultSoundDevice(true))
        GTEST_SKIP() << "no sound input; the test command starts a silent one";
    Type(QString::fromUtf16(u"突破前高"));
    ASSERT_EQ(Typed(), CString("突破前高"));

    DWORD tick = 100000;
    SetTickCountSource([&tick] { return tick; });
    uitest::MousePress(editor, VoiceButton());
    ASSERT_TRUE(uitest::PumpUntil([&] { return editor->GetRecordedBytes() > 0; })) << "the microphone gave nothing";
    tick += 2600;
    uitest::MouseRelease(editor, VoiceButton());
    ResetTickCountSource();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !Sent().empty() && !editor->IsSending(); })) << "the voice was not sent";
    uitest::Pump();  // a second note the release queued would be handled now
    std::vector<NoteInfo> sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "the half-typed text went as a note of its own: " << sent.back().txt.GetString();
    EXPECT_EQ(sent[0].soundsec, 2);
    EXPECT_TRUE(sent[0].txt.IsEmpty());
    EXPECT_EQ(Typed(), CString("突破前高")) << "the typed text left the editor";

    // Saved by the user, the text goes as its own note.
    Type(QString::fromUtf16(u"再加"));
    uitest::Click(editor, QPoint(editor->m_sendButton.CenterPoint().x, editor->m_sendButton.CenterPoint().y));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Sent().size() == 2 && !editor->IsSending(); }));
    sent = Sent();
    EXPECT_EQ(sent[1].txt, CString("突破前高再加"));
    EXPECT_TRUE(sent[1].sound.IsEmpty());
    EXPECT_TRUE(Typed().IsEmpty());
}

} // namespace typed_text_and_voice
