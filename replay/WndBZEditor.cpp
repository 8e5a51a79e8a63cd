#include "replay/WndBZEditor.h"

#include <algorithm>
#include <cstdio>

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiApi.h"
#include "replay/BiaoZhuListItem.h"
#include "replay/BiaoZhuResources.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/LoginRefusal.h"
#include "replay/PendingNotePosts.h"
#include "replay/ReplayShell.h"
#include "widgets/MyMessageBox.h"

namespace {

constexpr UINT_PTR kBlinkTimer = 1;
// While a save refused for the lapsed login waits: whether the user logged in again.
constexpr UINT_PTR kSaveLoginTimer = 2;
constexpr UINT kSaveLoginPollMs = 500;
constexpr int kToolButton = 26;
constexpr COLORREF kDefaultColor = RGB(200, 210, 215);
// The folder segment of voice notes when none was set before.
constexpr const char* kVoiceFolderSegment = "87232";
// How long a save waits for the store to confirm an attachment.
constexpr unsigned kUploadWaitMs = 30000;
const int kSizePoints10[3] = {105, 135, 165};

CString EditorIcon(const CString& name)
{
    return GetModuleDir() + "\\icon\\editor\\" + name;
}

int& RecordingCounter()
{
    static int counter = 0;
    return counter;
}

} // namespace

CWndBZEditor::CWndBZEditor(CDlgBiaoZhu* dialog) : m_dialog(dialog), m_color(kDefaultColor)
{
    EnsureBiaoZhuResources();
}

CWndBZEditor::~CWndBZEditor()
{
    // A save under way is handed over on the way out.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_recording)
        m_recorder.Cancel();
}

BOOL CWndBZEditor::CreateEditor(CWnd* parent, UINT id)
{
    return Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 160), parent, id);
}

int CWndBZEditor::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CFont font;
    font.CreatePointFont(105, "Microsoft YaHei");
    font.GetLogFont(&m_font);
    m_font.lfWeight = 500;
    m_color = kDefaultColor;
    m_sizeClass = 0;
    m_fontSize = 105;
    m_text.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, CRect(0, 0, 10, 10), this,
                  kTextId);
    ApplyStyle();
    m_text.SetBackgroundColor(FALSE, RGB(45, 57, 83));
    m_text.SetEventMask(ENM_CHANGE);
    ModifyStyle(0, WS_CLIPCHILDREN);
    LayoutEditor();
    return 0;
}

void CWndBZEditor::OnDestroy()
{
    if (m_recording) {
        m_recorder.Cancel();
        m_recording = false;
        KillTimer(kBlinkTimer);
    }
    // A save under way is not lost with the editor: its note goes once the
    // attachment's upload ends, or the user is told that it was not saved.
    if (m_sending)
        HandOverSave();
    else if (m_saveAfterLogin)
        HandOverHeldSave();
    m_uploadWait.Cancel();
    // A kept recording goes with the editor, unless its upload may still read it.
    if (!m_sending && !m_pendingVoice.IsEmpty())
        DeleteFile(m_pendingVoice);
    m_sending = false;
    CWnd::OnDestroy();
}

void CWndBZEditor::HandOverSave()
{
    PendingNote save;
    save.Trade = *m_saveTrade;
    save.BreedName = m_saveBreedName;
    save.Folder = m_saveFolder;
    save.BaseUrl = WebBaseUrl();
    PendingNotePart uploading;
    uploading.Note = m_outgoing;
    uploading.Note.datetime = m_saveTime;
    uploading.Voice = m_outgoingVoice;
    uploading.File = m_outgoingVoice ? m_pendingVoice : m_picture;
    uploading.Object = m_uploadObject;
    save.Parts.push_back(uploading);
    // What was typed to follow the recording goes after it, as it would
    // have from here.
    CString typed;
    if (m_textAfterVoice && ComposedNoteFits(&typed)) {
        save.Parts.push_back(TypedPart(typed));
    }
    // Taken over, the recording is the save's now.
    if (PostNoteWhenUploaded(m_uploadWait, std::move(save)) && m_outgoingVoice)
        m_pendingVoice.Empty();
}

// The typed text and picture of a save, as the time it was saved had them.
PendingNotePart CWndBZEditor::TypedPart(const CString& typed) const
{
    PendingNotePart text;
    text.Note = ComposedNote(typed);
    text.Note.datetime = m_saveTime;
    text.File = m_picture;
    text.Object = m_pictureObject;
    return text;
}

void CWndBZEditor::HandOverHeldSave()
{
    ReleaseHeldSave();
    if (!m_saveTrade)
        return;
    PendingNote save;
    save.Trade = *m_saveTrade;
    save.BreedName = m_saveBreedName;
    save.Folder = m_saveFolder;
    save.BaseUrl = WebBaseUrl();
    if (!m_pendingVoice.IsEmpty()) {
        PendingNotePart voice;
        voice.Note.stars = m_stars;
        voice.Note.soundsec = m_pendingSeconds;
        voice.Note.datetime = m_saveTime;
        voice.Voice = true;
        voice.File = m_pendingVoice;
        voice.Object = m_pendingVoiceObject;
        save.Parts.push_back(voice);
    }
    // What is typed was checked when it was saved; nothing is asked now.
    CString typed;
    if (m_text.GetSafeHwnd())
        m_text.GetWindowText(typed);
    if ((!typed.IsEmpty() || !m_picture.IsEmpty()) && typed.GetLength() <= kMaxTextBytes) {
        save.Parts.push_back(TypedPart(typed));
    }
    if (save.Parts.empty())
        return;
    // Taken over, the recording is the save's now.
    if (PostNoteAfterLogin(std::move(save), m_saveLogins))
        m_pendingVoice.Empty();
}

void CWndBZEditor::ReleaseHeldSave()
{
    if (!m_saveAfterLogin)
        return;
    m_saveAfterLogin = false;
    if (GetSafeHwnd())
        KillTimer(kSaveLoginTimer);
}

void CWndBZEditor::SetPicture(const CString& path)
{
    if (path != m_picture)
        m_pictureObject.Empty();
    m_picture = path;
}

void CWndBZEditor::DiscardVoice()
{
    if (m_recording || m_sending || m_pendingVoice.IsEmpty())
        return;
    DropVoice(false);
    if (!HasComposed())
        ReleaseHeldSave();
    Invalidate(FALSE);
}

BOOL CWndBZEditor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The user emptied a note that waits for the login: it is discarded.
    if (LOWORD(wParam) == kTextId && HIWORD(wParam) == EN_CHANGE && m_saveAfterLogin && !m_sending &&
        m_pendingVoice.IsEmpty() && !HasComposed())
        ReleaseHeldSave();
    return CWnd::OnCommand(wParam, lParam);
}

void CWndBZEditor::ClearText()
{
    if (m_text.GetSafeHwnd())
        m_text.ReplaceSel("");  // the clear command: deletes the selection
}

void CWndBZEditor::FocusText()
{
    if (m_text.GetSafeHwnd())
        m_text.SetFocus();
}

void CWndBZEditor::ApplyStyle()
{
    if (!m_text.GetSafeHwnd())
        return;
    CHARFORMAT format;
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_COLOR;
    format.dwEffects = (m_font.lfWeight > 500 ? CFE_BOLD : 0) | (m_italic ? CFE_ITALIC : 0);
    format.yHeight = m_fontSize * 2;  // tenths of a point to twips
    format.crTextColor = m_color;
    std::snprintf(format.szFaceName, sizeof(format.szFaceName), "%s", m_font.lfFaceName);
    const long end = m_text.GetTextLength();
    m_text.SetSel(0, -1);
    m_text.SetSelectionCharFormat(format);
    m_text.SetDefaultCharFormat(format);
    m_text.SetSel(end, end);
}

void CWndBZEditor::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LayoutEditor();
}

void CWndBZEditor::LayoutEditor()
{
    LayoutHitRects();
    CRect client;
    GetClientRect(&client);
    const CRect work(client.left + 2, client.top + 32, client.right - 2, client.bottom - 44);
    int textLeft = work.left + 4;
    m_pictureRect.SetRectEmpty();
    m_pictureClose.SetRectEmpty();
    if (!m_picture.IsEmpty()) {
        m_pictureRect = CRect(work.left, work.top, work.left + work.Height() * 18 / 10, work.bottom);
        const CRect shown(m_pictureRect.left + 16, m_pictureRect.top + 10, m_pictureRect.right - 16,
                          m_pictureRect.bottom - 10);
        m_pictureClose = CRect(shown.right - 20, shown.top, shown.right, shown.top + 20);
        textLeft = m_pictureRect.right;
    }
    if (m_text.GetSafeHwnd())
        m_text.MoveWindow(textLeft, work.top + 2, std::max(0, work.right - 4 - textLeft), std::max(0, work.Height() - 4),
                          TRUE);
}

void CWndBZEditor::LayoutHitRects()
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    for (int i = 0; i < 6; ++i)
        m_toolButtons[i] = CRect(4 + i * kToolButton, 2, 4 + (i + 1) * kToolButton, 2 + kToolButton);
    m_sendButton = CRect(w - 80, h - 34, w - 10, h - 8);
    m_starArea = CRect(m_sendButton.left - 135, m_sendButton.top, m_sendButton.left - 135 + 118, m_sendButton.bottom);
    const int middle = (m_starArea.top + m_starArea.bottom) / 2;
    for (int i = 0; i < 5; ++i)
        m_stars5[i] = CRect(m_starArea.left + 6 + i * 20, middle - 10, m_starArea.left + 26 + i * 20, middle + 10);
    m_voiceButton = CRect(10, h - 34, 36, h - 10);
    m_voiceDiscard = CRect(m_voiceButton.right + 114, m_voiceButton.top + 2, m_voiceButton.right + 134,
                           m_voiceButton.bottom - 2);
}

void CWndBZEditor::AttachPicture(const CString& path)
{
    if (path.IsEmpty() || path == m_picture)
        return;
    SetPicture(path);
    LayoutEditor();
    Invalidate(FALSE);
}

void CWndBZEditor::SetSize(int sizeClass, int points10)
{
    CFont font;
    font.CreatePointFont(points10, m_font.lfFaceName);
    LOGFONT sized{};
    font.GetLogFont(&sized);
    m_font.lfHeight = sized.lfHeight;
    m_font.lfWidth = sized.lfWidth;
    m_sizeClass = sizeClass;
    m_fontSize = points10;
}

void CWndBZEditor::OnToolButton(int index)
{
    switch (index) {
    case 0:
        m_font.lfWeight = m_font.lfWeight <= 600 ? 700 : 500;
        m_bold = m_font.lfWeight > 600;
        break;
    case 1:
        m_italic = !m_italic;
        m_font.lfItalic = m_italic ? 1 : 0;
        break;
    case 2:
    case 3:
    case 4:
        SetSize(index - 2, kSizePoints10[index - 2]);
        break;
    case 5: {
        CFileDialog dialog(TRUE, "png", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "image Files(*.bmp; *.jpg;*.png)|*.JPG;*.PNG;*.BMP||", this);
        if (dialog.DoModal() == IDOK)
            AttachPicture(dialog.GetPathName());
        return;
    }
    default:
        return;
    }
    ApplyStyle();
    Invalidate(FALSE);
}

void CWndBZEditor::OnLButtonDown(UINT, CPoint point)
{
    // While a save is under way the note it sends stays as it is.
    if (m_sending)
        return;
    if (!m_pendingVoice.IsEmpty() && m_voiceDiscard.PtInRect(point)) {
        DiscardVoice();
        return;
    }
    if (m_voiceButton.PtInRect(point)) {
        // A save waiting for the login keeps its recording: a new one waits
        // until that save went or was discarded.
        if (!m_saveAfterLogin)
            StartRecording();
        return;
    }
    for (int i = 0; i < 6; ++i) {
        if (m_toolButtons[i].PtInRect(point)) {
            OnToolButton(i);
            return;
        }
    }
    if (m_pictureClose.PtInRect(point)) {
        SetPicture(CString());
        if (m_saveAfterLogin && m_pendingVoice.IsEmpty() && !HasComposed())
            ReleaseHeldSave();
        LayoutEditor();
        Invalidate(FALSE);
        return;
    }
    if (m_sendButton.PtInRect(point)) {
        Send();
        return;
    }
    if (m_starArea.PtInRect(point)) {
        m_stars = 0;
        for (int i = 0; i < 5; ++i)
            if (m_stars5[i].PtInRect(point))
                m_stars = 2 * (i + 1);
        Invalidate(FALSE);
    }
}

void CWndBZEditor::StartRecording()
{
    m_blink = 0;
    m_recording = true;
    m_recordStart = GetTickCount();
    const CTime now(GetLocalTime64());
    const CString folder = GetModuleDir() + "\\user\\tmp\\";
    CreateFolder(folder);
    m_recordPath.Format("%s%d%02d%02d%02d%02d%02d_%d.wav", folder.GetString(), now.GetYear(), now.GetMonth(),
                        now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond(), RecordingCounter()++);
    if (!m_recorder.Start(m_recordPath))
        m_recordError = true;
    SetCapture();
    SetTimer(kBlinkTimer, 101);
    Invalidate(FALSE);
}

void CWndBZEditor::EndRecording(bool send)
{
    if (!m_recording)
        return;
    m_recording = false;
    KillTimer(kBlinkTimer);
    if (!send) {
        m_recorder.Cancel();
    } else if (m_recordError) {
        // The hint said so only while the button was held.
        ::MyMessageBox(m_recorder.GetErrorText().GetString(), nullptr, 0);
    } else {
        const bool written = m_recorder.Stop();
        const int seconds = static_cast<int>((GetTickCount() - m_recordStart) / 1000);
        if (m_folderSegment.IsEmpty())
            m_folderSegment = kVoiceFolderSegment;
        if (!written || seconds == 0) {
            // Nothing to send: a press too short to count, or a microphone
            // that gave nothing. A recording kept from before stays.
            DeleteFile(m_recordPath);
            if (!written)
                ::MyMessageBox("录音失败", nullptr, 0);
        } else {
            // A kept recording that was never sent gives way to the new one.
            if (!m_pendingVoice.IsEmpty() && m_pendingVoice != m_recordPath)
                DeleteFile(m_pendingVoice);
            m_pendingVoice = m_recordPath;
            m_pendingVoiceObject.Empty();
            m_pendingSeconds = seconds;
            StartSave(false);
        }
    }
    if (GetCapture() == this)
        ReleaseCapture();
    m_recordError = false;
    Invalidate(FALSE);
}

void CWndBZEditor::OnLButtonUp(UINT, CPoint)
{
    EndRecording(true);
}

void CWndBZEditor::OnMouseMove(UINT, CPoint point)
{
    if (m_hover != point) {
        m_hover = point;
        Invalidate(FALSE);
    }
}

void CWndBZEditor::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    EndRecording(false);
}

void CWndBZEditor::OnTimer(UINT_PTR id)
{
    if (id == kSaveLoginTimer) {
        if (LoginsSoFar() != m_saveLogins && !m_sending) {
            // The save goes again for the trade it was made for, whatever
            // the dialog shows now (refused again, it is held again).
            ReleaseHeldSave();
            if (!m_pendingVoice.IsEmpty() || HasComposed())
                StartSave(true, true);
        }
        return;
    }
    if (id == kBlinkTimer && m_recording) {
        ++m_blink;
        Invalidate(FALSE);
    }
}

BOOL CWndBZEditor::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_text.GetSafeHwnd()) {
        if (::GetKeyState(VK_CONTROL) < 0)
            Send();
        else
            m_text.ReplaceSel(m_sending ? "" : "\r\n");  // the dialog would take Enter as its OK key
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CWndBZEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_BZ_UPLOAD_DONE) {
        if (m_sending)
            FinishSend(wParam != 0);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CWndBZEditor::DropVoice(bool report)
{
    if (!m_pendingVoice.IsEmpty())
        DeleteFile(m_pendingVoice);
    m_pendingVoice.Empty();
    m_pendingVoiceObject.Empty();
    m_pendingSeconds = 0;
    if (report)
        ::MyMessageBox("录音失败", nullptr, 0);
}

void CWndBZEditor::Send()
{
    // A save waiting for the login goes again, to its own trade.
    StartSave(true, m_saveAfterLogin);
}

void CWndBZEditor::StartSave(bool withComposed, bool again)
{
    // One save at a time: the one under way ends first.
    if (m_sending)
        return;
    again = again && m_saveTrade;
    const TradeDetail* trade = again ? &*m_saveTrade : m_dialog ? m_dialog->GetTrade() : nullptr;
    if (!trade) {
        ::MyMessageBox("发送数据失败", nullptr, 0);
        return;
    }
    const CString breedName = again ? m_saveBreedName : m_dialog->m_breedName;
    const bool voice = !m_pendingVoice.IsEmpty();
    m_textAfterVoice = voice && withComposed && HasComposed();
    // What is typed is checked before anything goes, so that a recording is
    // never sent alone in place of a note the user is told nothing about.
    if ((!voice || m_textAfterVoice) && !ComposedNoteFits(nullptr))
        return;
    m_saveTrade = TradeDetail(*trade);
    m_saveBreedName = breedName;
    if (!again || m_saveTime == 0)
        m_saveTime = GetLocalTime64();
    m_saveLogins = LoginsSoFar();
    ReleaseHeldSave();
    DC_LoginInfo user;
    GetTickvault()->GetUserInfo(&user);
    m_saveFolder.Format("order_remark/%s/%s/", user.UserId.c_str(), m_folderSegment.GetString());
    if (voice)
        SendVoice();
    else
        SendText();
}

bool CWndBZEditor::HasComposed()
{
    return m_text.GetWindowTextLength() > 0 || !m_picture.IsEmpty();
}

bool CWndBZEditor::ComposedNoteFits(CString* text)
{
    CString typed;
    m_text.GetWindowText(typed);
    if (typed.IsEmpty() && m_picture.IsEmpty()) {
        ::MyMessageBox("内容不能为空", nullptr, 0);
        return false;
    }
    if (typed.GetLength() > kMaxTextBytes) {
        ::MyMessageBox("文字内容过长", nullptr, 0);
        return false;
    }
    if (text)
        *text = typed;
    return true;
}

void CWndBZEditor::SendVoice()
{
    NoteInfo note;
    note.stars = m_stars;
    note.soundsec = m_pendingSeconds;
    // A press too short to count is dropped whole, so that it is not sent
    // later in place of the next note.
    if (!m_pendingVoiceObject.IsEmpty()) {
        SendStored(note, m_pendingVoiceObject, true);
        return;
    }
    const bool sendable = note.soundsec != 0 && FileExists(m_pendingVoice);
    if (sendable) {
        UploadAndFinish(m_pendingVoice, note, true);
        return;
    }
    DropVoice(note.soundsec != 0);  // a file missing: the microphone gave nothing
    if (m_textAfterVoice) {
        m_textAfterVoice = false;
        SendText();
    }
}

// The store holds the recording or picture already: only the note goes again.
void CWndBZEditor::SendStored(const NoteInfo& note, const CString& object, bool voice)
{
    m_outgoing = note;
    m_outgoingVoice = voice;
    m_uploadObject = object;
    if (voice)
        FinishVoice(note, true);
    else
        FinishText(note, true);
}

NoteInfo CWndBZEditor::ComposedNote(const CString& text) const
{
    NoteInfo note;
    note.stars = m_stars;
    note.color = m_color;
    note.fontsize = m_fontSize;
    note.bold = m_bold;
    note.italic = m_italic;
    note.txt = text;
    return note;
}

void CWndBZEditor::SendText()
{
    CString text;
    if (!ComposedNoteFits(&text))
        return;
    const NoteInfo note = ComposedNote(text);
    if (m_picture.IsEmpty()) {
        FinishText(note, false);
        return;
    }
    if (!m_pictureObject.IsEmpty()) {
        SendStored(note, m_pictureObject, false);
        return;
    }
    UploadAndFinish(m_picture, note, false);
}

// The store may take up to kUploadWaitMs to confirm an attachment: the wait
// runs on a worker, and the editor keeps answering meanwhile (its text is
// read-only and its save button says that it is sending).
void CWndBZEditor::UploadAndFinish(const CString& path, const NoteInfo& note, bool voice)
{
    m_outgoing = note;
    m_outgoingVoice = voice;
    m_uploadObject.Empty();
    std::string name;
    if (!GetTickvault()->UploadUserFile(path.ToStdString(), m_saveFolder.ToStdString(), &name)) {
        FinishSend(false);
        return;
    }
    m_uploadObject = name.c_str();
    if (!m_uploadWait.Start(name, GetSafeHwnd(), UM_BZ_UPLOAD_DONE, kUploadWaitMs)) {
        FinishSend(false);
        return;
    }
    m_sending = true;
    m_text.SetReadOnly(TRUE);
    Invalidate(FALSE);
}

void CWndBZEditor::FinishSend(bool stored)
{
    m_uploadWait.Finished();
    if (m_sending) {
        m_sending = false;
        m_text.SetReadOnly(FALSE);
        Invalidate(FALSE);
    }
    if (m_outgoingVoice)
        FinishVoice(m_outgoing, stored);
    else
        FinishText(m_outgoing, stored);
}

bool CWndBZEditor::PostNote(const NoteInfo& note)
{
    return m_dialog && m_saveTrade && m_dialog->AddNote(note, *m_saveTrade, m_saveBreedName);
}

void CWndBZEditor::FinishVoice(NoteInfo note, bool stored)
{
    // The recording stays for the next save until the store holds it.
    if (!stored) {
        if (OfferLoginForFailedSave())
            return;
        ::MyMessageBox("语音上传失败", nullptr, 0);
    } else {
        // Stored, the recording stays (with its object) until its note is.
        m_pendingVoiceObject = m_uploadObject;
        note.sound = m_uploadObject;
        note.datetime = m_saveTime;
        if (PostNote(note))
            DropVoice(false);
        else if (!OfferLoginForFailedSave())
            ::MyMessageBox("发送数据失败", nullptr, 0);
    }
    Invalidate(FALSE);
    if (m_textAfterVoice) {
        m_textAfterVoice = false;
        SendText();
    }
}

void CWndBZEditor::FinishText(NoteInfo note, bool stored)
{
    // A picture refused with the session keeps the note for the next login.
    if (!stored && !m_picture.IsEmpty() && OfferLoginForFailedSave())
        return;
    // A picture the store did not take leaves the note without one.
    const bool pictureLost = !m_picture.IsEmpty() && !stored;
    if (!m_picture.IsEmpty()) {
        note.img = stored ? m_uploadObject : CString("blank");
        if (stored)
            m_pictureObject = m_uploadObject;
    }
    note.datetime = m_saveTime;
    if (PostNote(note)) {
        if (pictureLost)
            ::MyMessageBox("图片上传失败", nullptr, 0);
        SetPicture(CString());
        m_text.SetWindowText("");
        LayoutEditor();
        Invalidate(FALSE);
        return;
    }
    if (!OfferLoginForFailedSave())
        ::MyMessageBox("发送数据失败", nullptr, 0);
}

// Asked only after a failure, of a save the user already waited for.
bool CWndBZEditor::OfferLoginForFailedSave()
{
    if (!SessionGone())
        return false;
    // The rest of this save goes with the next one.
    m_textAfterVoice = false;
    m_saveAfterLogin = true;
    if (LoginsSoFar() == m_saveLogins)
        OfferLoginAgain();
    if (GetSafeHwnd())
        SetTimer(kSaveLoginTimer, kSaveLoginPollMs);
    return true;
}

BOOL CWndBZEditor::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CWndBZEditor::OnPaint()
{
    CPaintDC paint(this);
    // A release that happened outside the window still ends the recording.
    if (m_recording && ::GetAsyncKeyState(VK_LBUTTON) >= 0) {
        EndRecording(true);
    }
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CWndBZEditor::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(30, 41, 61));
    CBrush frame(RGB(40, 52, 76));
    dc->FrameRect(&client, &frame);
    const bool buttonUp = ::GetAsyncKeyState(VK_LBUTTON) >= 0;
    DrawToolbar(dc, buttonUp);
    DrawRoundRectAA(dc, 4, 32, client.Width() - 8, client.Height() - 42 - 32, 4, RGB(45, 57, 83), 1, RGB(45, 57, 83),
                    TRUE, 255);
    DrawPicture(dc);
    DrawBottomBand(dc);
}

void CWndBZEditor::DrawToolbar(CDC* dc, bool buttonUp)
{
    const bool active[6] = {m_bold, m_italic, m_sizeClass == 0, m_sizeClass == 1, m_sizeClass == 2, false};
    for (int i = 0; i < 6; ++i) {
        if (buttonUp && m_toolButtons[i].PtInRect(m_hover))
            dc->FillSolidRect(&m_toolButtons[i], RGB(30, 60, 90));
        CString name;
        name.Format(active[i] ? "%d.png" : "%d(2).png", i);
        DrawImageFile(dc, EditorIcon(name), m_toolButtons[i]);
    }
}

void CWndBZEditor::DrawPicture(CDC* dc)
{
    if (m_picture.IsEmpty())
        return;
    const CRect shown(m_pictureRect.left + 16, m_pictureRect.top + 10, m_pictureRect.right - 16,
                      m_pictureRect.bottom - 10);
    DrawImageFile(dc, m_picture, shown);
    const COLORREF cross = m_pictureClose.PtInRect(m_hover) ? RGB(255, 255, 0) : RGB(200, 200, 210);
    const CRect& c = m_pictureClose;
    DrawLineAA(dc, CPoint(c.left + 4, c.top + 4), CPoint(c.right - 4, c.bottom - 4), cross, 2);
    DrawLineAA(dc, CPoint(c.right - 4, c.top + 4), CPoint(c.left + 4, c.bottom - 4), cross, 2);
}

void CWndBZEditor::DrawBottomBand(CDC* dc)
{
    const bool sendHover = m_sendButton.PtInRect(m_hover) != FALSE;
    DrawRoundRectAA(dc, m_sendButton.left, m_sendButton.top, m_sendButton.Width(), m_sendButton.Height(), 4,
                    sendHover ? RGB(220, 220, 0) : RGB(63, 75, 101), 1, RGB(30, 41, 61), TRUE, 255);
    LOGFONT font{};
    GetAppFont(100, 400)->GetLogFont(&font);
    DrawTextAA(dc, m_sending ? "发送中" : "保存", RGB(220, 220, 0), m_sendButton, 1, &font);
    // The label never reaches under the voice button, however narrow the editor.
    const CRect label(std::max<LONG>(m_sendButton.left - 180, m_voiceButton.right + 4), m_sendButton.top,
                      m_sendButton.left - 135, m_sendButton.bottom);
    DrawTextAA(dc, "重要度", RGB(200, 210, 220), label, 0, &font);

    const bool starHover = m_starArea.PtInRect(m_hover) != FALSE;
    if (starHover)
        dc->FillSolidRect(&m_starArea, RGB(30, 40, 50));
    int lit = m_stars / 2;
    if (starHover) {
        lit = 0;
        for (int i = 0; i < 5; ++i)
            if (m_stars5[i].PtInRect(m_hover))
                lit = i + 1;
    }
    for (int i = 0; i < 5; ++i) {
        DrawImageFile(dc, EditorIcon("star1.png"), m_stars5[i]);
        if (i < lit)
            DrawImageFile(dc, EditorIcon("star0.png"), m_stars5[i]);
    }

    DrawResBitmap(dc, IDB_BZ_VOICE_BUTTON, m_voiceButton, m_recording && (m_blink % 2) ? 26 : 0, 0);
    COLORREF color = RGB(200, 210, 220);
    const CString hint = VoiceHint(&color);
    if (hint.IsEmpty())
        return;
    CRect box(m_voiceButton.right + 6, m_voiceButton.top, m_voiceButton.right + 136, m_voiceButton.bottom);
    DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), 4, RGB(63, 75, 101), 1, RGB(20, 25, 35), TRUE,
                    255);
    if (!m_recording && !m_pendingVoice.IsEmpty()) {
        // The kept recording's discard mark.
        const CRect& c = m_voiceDiscard;
        const COLORREF cross = c.PtInRect(m_hover) ? RGB(255, 255, 0) : RGB(200, 200, 210);
        DrawLineAA(dc, CPoint(c.left + 5, c.top + 5), CPoint(c.right - 5, c.bottom - 5), cross, 2);
        DrawLineAA(dc, CPoint(c.right - 5, c.top + 5), CPoint(c.left + 5, c.bottom - 5), cross, 2);
        box.right = c.left;
    }
    DrawTextAA(dc, hint, color, box, 1, &font);
}

CString CWndBZEditor::VoiceHint(COLORREF* color) const
{
    COLORREF shade = RGB(200, 210, 220);
    CString hint;
    if (m_recording && m_recordError) {
        hint = m_recorder.GetErrorText();
        shade = RGB(255, 0, 0);
    } else if (m_recording) {
        hint.Format("时长:%d秒", static_cast<int>((GetTickCount() - m_recordStart) / 1000));
    } else if (!m_pendingVoice.IsEmpty()) {
        // A kept recording shows as a recording does, until it is sent.
        hint.Format("时长:%d秒", m_pendingSeconds);
    } else if (m_voiceButton.PtInRect(m_hover)) {
        hint = "按下鼠标说话";
    }
    if (color)
        *color = shade;
    return hint;
}
