// The note editor at the bottom of the annotation dialog: a rich-text box
// with a style toolbar (bold, italic, three sizes, picture), a star rating,
// a push-to-talk voice button and a save button. Sending uploads the
// attachment to the user's cloud folder and hands the note to the dialog.
#pragma once

#include <optional>

#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/Wnd.h"
#include "replay/NoteJson.h"
#include "replay/TradeDetail.h"
#include "replay/UploadWait.h"
#include "replay/WaveRecorder.h"

class CDlgBiaoZhu;
struct PendingNotePart;

class CWndBZEditor : public CWnd {
public:
    static constexpr UINT kTextId = 102;
    static constexpr int kMaxTextBytes = 500;
    // Posted by the upload wait when the store has answered (word parameter
    // 1 when it holds the attachment).
    static constexpr UINT UM_BZ_UPLOAD_DONE = WM_USER + 1208;

    explicit CWndBZEditor(CDlgBiaoZhu* dialog);
    ~CWndBZEditor() override;

    BOOL CreateEditor(CWnd* parent, UINT id);

    // The text box's clear command (deletes its current selection).
    void ClearText();
    void FocusText();

    // The save button (and Ctrl+Enter): a kept recording goes as a voice
    // note, then what is typed (with its picture) as a note of its own.
    void Send();
    void ApplyStyle();
    void LayoutEditor();
    // The picture dialog's choice; a different file becomes the attachment.
    void AttachPicture(const CString& path);

    CRichEditCtrl& TextBox() { return m_text; }
    int GetStars() const { return m_stars; }
    int GetFontSize() const { return m_fontSize; }
    int GetSizeClass() const { return m_sizeClass; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    bool IsRecording() const { return m_recording; }
    // What the microphone has delivered to the recording under way.
    std::size_t GetRecordedBytes() const { return m_recorder.RecordedBytes(); }
    // While an attachment uploads: the editor answers, a second save waits.
    bool IsSending() const { return m_sending; }
    // The recording kept for the next save (one whose upload failed, or
    // whose note was refused), and its object in the store once it holds
    // it (a save that sends it again uploads nothing).
    const CString& GetPendingVoice() const { return m_pendingVoice; }
    const CString& GetPendingVoiceObject() const { return m_pendingVoiceObject; }
    // The attached picture's object in the store once it holds it.
    const CString& GetPictureObject() const { return m_pictureObject; }
    // A save refused for the lapsed login waits in the editor for the next
    // login, then goes again to the trade it was made for, with the time it
    // was made; the user may discard it meanwhile (emptying the editor, or
    // the kept recording's discard mark).
    bool IsSaveHeld() const { return m_saveAfterLogin; }
    // Discards the kept recording (its discard mark).
    void DiscardVoice();
    // The text of the box beside the voice button, empty while none shows:
    // the hint, the seconds recorded, the microphone's error or the length
    // of the kept recording.
    CString VoiceHint(COLORREF* color = nullptr) const;
    const CString& GetPicture() const { return m_picture; }
    const CString& GetFolderSegment() const { return m_folderSegment; }
    const CString& GetRecordingPath() const { return m_recordPath; }

    // Hit rectangles of the last layout, client coordinates.
    CRect m_toolButtons[6];
    CRect m_pictureRect;
    CRect m_pictureClose;
    CRect m_sendButton;
    CRect m_starArea;
    CRect m_stars5[5];
    CRect m_voiceButton;
    CRect m_voiceDiscard;  // on the kept recording's hint; empty without one

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnTimer(UINT_PTR id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;

private:
    void LayoutHitRects();
    void OnToolButton(int index);
    void SetSize(int sizeClass, int points10);
    void StartRecording();
    void EndRecording(bool send);
    // A save: the note goes to the trade the dialog shows now, whatever it
    // shows when the attachment's upload ends; again (a save refused for the
    // lapsed login, made once more after the login) keeps the trade of the
    // save the user made. withComposed adds what is typed to a kept
    // recording (the recording's release sends it alone).
    void StartSave(bool withComposed, bool again = false);
    bool HasComposed();
    // Checks what is typed; false (the user told why) when it cannot go.
    bool ComposedNoteFits(CString* text);
    // The typed note with the style and stars chosen.
    NoteInfo ComposedNote(const CString& text) const;
    // The editor goes while an attachment uploads: the save goes on without it.
    void HandOverSave();
    // The editor goes while a save waits for the login: it waits on without it.
    void HandOverHeldSave();
    // The save waiting for the login is no longer held (sent, or discarded).
    void ReleaseHeldSave();
    // The picture changed: the object stored for the last one is not its.
    void SetPicture(const CString& path);
    void SendVoice();
    void SendText();
    // Starts the upload of the attachment; the store's answer is awaited on
    // a worker and FinishSend runs when it comes (at once when the upload
    // could not start).
    void UploadAndFinish(const CString& path, const NoteInfo& note, bool voice);
    void SendStored(const NoteInfo& note, const CString& object, bool voice);
    PendingNotePart TypedPart(const CString& typed) const;
    void FinishSend(bool stored);
    void FinishVoice(NoteInfo note, bool stored);
    void FinishText(NoteInfo note, bool stored);
    // A save that failed because the service no longer keeps the session:
    // the login is offered in place of the failure, and the note is saved
    // again once the user logged in again (its text, picture and recording
    // stay in the editor until then). False when the session is kept.
    bool OfferLoginForFailedSave();
    bool PostNote(const NoteInfo& note);
    // Deletes the pending recording; with report, says that recording failed.
    void DropVoice(bool report);
    void Draw(CDC* dc);
    void DrawToolbar(CDC* dc, bool buttonUp);
    void DrawPicture(CDC* dc);
    void DrawBottomBand(CDC* dc);

    CDlgBiaoZhu* m_dialog;
    CRichEditCtrl m_text;
    // Style.
    COLORREF m_color;
    LOGFONT m_font{};
    int m_sizeClass = 0;
    bool m_bold = false;
    bool m_italic = false;
    int m_fontSize = 105;
    int m_stars = 10;
    CString m_picture;
    // Voice.
    WaveRecorder m_recorder;
    CString m_recordPath;
    CString m_pendingVoice;
    CString m_pendingVoiceObject;
    int m_pendingSeconds = 0;
    CString m_pictureObject;
    // The save under way: the trade it is for (taken when it began) with
    // the breed name, the cloud folder, its note, whether it carries the
    // recording and the typed note follows, the attachment's object name and
    // the wait for the store.
    bool m_sending = false;
    std::optional<TradeDetail> m_saveTrade;
    CString m_saveBreedName;
    CString m_saveFolder;
    std::int64_t m_saveTime = 0;  // when the user made the save
    NoteInfo m_outgoing;
    bool m_outgoingVoice = false;
    bool m_textAfterVoice = false;
    CString m_uploadObject;
    CUploadWait m_uploadWait;
    // The program's logins when the save began, and whether a save refused
    // for the lapsed login waits for the next one.
    unsigned m_saveLogins = 0;
    bool m_saveAfterLogin = false;
    bool m_recording = false;
    DWORD m_recordStart = 0;
    bool m_recordError = false;
    int m_blink = 0;
    CString m_folderSegment;
    CPoint m_hover{-1, -1};
};
