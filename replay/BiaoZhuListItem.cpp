/*
 * Draws and handles one row of the annotation dialog's note list. Prepare asks the data centre
 * once for the note's picture, or else its sound file, and notes that it asked so the destructor
 * can tell the centre the row is gone. A finished download only posts the dialog's repaint timer,
 * and the next Draw picks up the file. Draw also works out the voice and delete hit rectangles
 * that OnClick tests, so a click is only recognised on a row that has been drawn. Voice playback
 * is not tracked by the player: IsPlaying treats the note's own length in seconds as the end of
 * playback.
 */
#include "replay/BiaoZhuListItem.h"

#include <cstdio>

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "platform/base/CTime.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiApi.h"
#include "replay/BiaoZhuResources.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/WavePlayer.h"
#include "widgets/MyMessageBox.h"

namespace {

constexpr COLORREF kRowFill = RGB(28, 36, 47);
// The dialog's own repaint timer: posting it is how another thread asks the
// dialog to paint again.
constexpr UINT_PTR kDialogRepaintTimer = 1;

CString IconPath(const char* name)
{
    // The icon folder sits under the module directory, so star pictures are found next to the
    // program.
    return GetModuleDir() + "\\icon\\editor\\" + name;
}

LOGFONT NoteFont(const NoteInfo& note)
{
    LOGFONT font{};
    GetAppFont(105, 400)->GetLogFont(&font);
    // Size is in tenths of a point, turned into pixels at 96 per inch: a note size of 105 gives
    // -MulDiv(105, 96, 720) = -14. A size of zero or less uses 105.
    font.lfHeight = -MulDiv(note.fontsize > 0 ? note.fontsize : 105, 96, 720);
    font.lfWeight = note.bold ? 700 : 400;
    font.lfItalic = note.italic ? 1 : 0;
    std::snprintf(font.lfFaceName, LF_FACESIZE, "%s", "Microsoft YaHei");
    return font;
}

} // namespace

CBiaoZhuListItem::CBiaoZhuListItem(CDlgBiaoZhu* owner, const NoteInfo& note) : m_owner(owner), m_note(note)
{
    EnsureBiaoZhuResources();
}

CBiaoZhuListItem::~CBiaoZhuListItem()
{
    // The centre keeps calling back until it is told the row has gone.
    if (m_downloadAsked)
        GetTickvault()->DownloadUserFile(std::string(), this, nullptr);
}

bool CBiaoZhuListItem::HasPicture() const
{
    // The text "blank" counts as no picture, the same as an empty name.
    return !m_note.img.IsEmpty() && m_note.img != "blank";
}

void CBiaoZhuListItem::Prepare()
{
    if (!m_localPath.IsEmpty())
        return;
    // Only one file is fetched per row: the picture when there is one, otherwise the sound.
    const CString& object = HasPicture() ? m_note.img : m_note.sound;
    if (object.IsEmpty())
        return;
    std::string local;
    m_downloadAsked = true;
    // The flag is set before the call so the destructor cancels callbacks even if this call
    // returns no path yet.
    GetTickvault()->DownloadUserFile(object.ToStdString(), this, &local);
    // If the centre leaves local empty, m_localPath stays empty and the next Prepare asks again.
    m_localPath = local.c_str();
}

void CBiaoZhuListItem::OnFileDownloaded(int, std::string, std::string)
{
    // This may arrive off the user-interface thread, so it only posts the dialog's repaint timer
    // rather than painting.
    if (m_owner && m_owner->GetSafeHwnd())
        ::PostMessage(m_owner->GetSafeHwnd(), WM_TIMER, kDialogRepaintTimer, 0);
}

bool CBiaoZhuListItem::IsPlaying()
{
    // Unsigned tick subtraction still gives the right elapsed time across a tick-count wrap. With
    // soundsec 5, playback counts as over 5000 ms after the click.
    if (m_playing && GetTickCount() - m_playStart >= static_cast<DWORD>(m_note.soundsec) * 1000u)
        m_playing = false;
    return m_playing;
}

bool CBiaoZhuListItem::OnClick(int x, int y)
{
    const CPoint point(x, y);
    // m_voiceRect stays empty on text rows, which never run DrawVoice, so their clicks never reach
    // the player.
    if (m_voiceRect.PtInRect(point)) {
        CWavePlayer& player = CWavePlayer::GetInstance();
        if (IsPlaying()) {
            player.StopAndClear();
            m_playing = false;
        } else {
            m_playStart = GetTickCount();
            player.Play(m_localPath, false, true);
            m_playing = true;
        }
    }
    // The voice toggle does not consume the click. Only a confirmed delete returns true, and the
    // code returns straight after asking the owner to remove the note.
    if (m_deleteRect.PtInRect(point)) {
        if (::MyMessageBox("你确实要删除该条批注吗?", nullptr, 1) == 1) {
            m_owner->DeleteNote(m_note.noteId);
            return true;
        }
    }
    return false;
}

CPoint CBiaoZhuListItem::CursorInOwner() const
{
    // Starts far off-screen so that no hover test matches when the owner window is gone or the
    // cursor cannot be read.
    CPoint cursor(-10000, -10000);
    if (m_owner && m_owner->GetSafeHwnd() && ::GetCursorPos(&cursor))
        m_owner->ScreenToClient(&cursor);
    return cursor;
}

void CBiaoZhuListItem::Draw(CDC* dc)
{
    const CRect& r = m_rect;
    dc->FillSolidRect(&r, kRowFill);
    DrawDashedLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, RGB(41, 51, 76), 4);
    DrawStars(dc);
    const CPoint cursor = CursorInOwner();
    // GetAsyncKeyState is negative while the left button is held, so the voice button is shown
    // hovered only while the button is up.
    const bool buttonUp = ::GetAsyncKeyState(VK_LBUTTON) >= 0;
    if (HasVoice())
        DrawVoice(dc, buttonUp && m_voiceRect.PtInRect(cursor));
    else
        DrawText(dc);
    DrawTitle(dc);
    // A 24 by 24 mark 16 px in from the right and bottom edges. Source offset 24 picks the second,
    // hovered frame of the two-frame strip.
    m_deleteRect = CRect(r.right - 40, r.bottom - 42, r.right - 16, r.bottom - 18);
    DrawResBitmap(dc, IDB_BZ_DELETE, m_deleteRect, m_deleteRect.PtInRect(cursor) ? 24 : 0, 0);
}

void CBiaoZhuListItem::DrawStars(CDC* dc)
{
    const CString empty = IconPath("star1.png");
    const CString filled = IconPath("star0.png");
    for (int i = 0; i < 5; ++i) {
        const CRect box(m_rect.left + 14 + i * 24, m_rect.top + 10, m_rect.left + 38 + i * 24, m_rect.top + 30);
        DrawImageFile(dc, empty, box);
        // Each filled star stands for two points: stars 7 fills 3 of the 5 outlines.
        if (i < m_note.stars / 2)
            DrawImageFile(dc, filled, box);
    }
}

void CBiaoZhuListItem::DrawText(CDC* dc)
{
    const CRect& r = m_rect;
    int textLeft = r.left + 20;
    if (HasPicture()) {
        // A 128 by 70 black box holds the picture. The box is drawn even before the file arrives,
        // and the text moves to start 160 px in.
        const CRect box(r.left + 16, r.top + 40, r.left + 144, r.top + 110);
        dc->FillSolidRect(&box, RGB(0, 0, 0));
        if (!m_localPath.IsEmpty() && FileExists(m_localPath))
            DrawImageFile(dc, m_localPath, box);
        textLeft = r.left + 160;
    }
    const LOGFONT logFont = NoteFont(m_note);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_note.color);
    // The text band lies between the star row and the title band, 40 px from the top and the
    // bottom.
    CRect text(textLeft, r.top + 40, r.right, r.bottom - 40);
    dc->DrawText(m_note.txt, &text, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    // The old font goes back into the DC before the local CFont is destroyed at the end of the
    // scope.
    dc->SelectObject(old);
}

void CBiaoZhuListItem::DrawVoice(CDC* dc, bool hovered)
{
    const CRect& r = m_rect;
    m_voiceRect = CRect(r.left + 20, r.top + 60, r.left + 140, r.top + 84);
    const COLORREF fill = hovered ? RGB(52, 88, 122) : RGB(42, 78, 102);
    COLORREF light = fill;
    // ShadeColor changes light in place, so the gradient runs from a lighter shade to the fill.
    ShadeColor(light, 20);
    FillGradientRoundRect(dc, light, fill, 45, 10, m_voiceRect.left, m_voiceRect.top, m_voiceRect.right,
                          m_voiceRect.bottom);
    CString seconds;
    seconds.Format("%d”", m_note.soundsec);
    LOGFONT font{};
    GetAppFont(90, 400)->GetLogFont(&font);
    CRect label = m_voiceRect;
    label.right -= 8;
    DrawTextAA(dc, seconds, RGB(160, 190, 218), label, 2, &font);
    // While playing, the frame steps every 250 ms through 0, 1, 2. Idle shows frame 2, the speaker
    // with all three waves.
    const int frame = IsPlaying() ? static_cast<int>((GetTickCount() / 250) % 3) : 2;
    const CRect speaker(m_voiceRect.left + 10, m_voiceRect.top + 4, m_voiceRect.left + 26, m_voiceRect.top + 20);
    DrawResBitmap(dc, IDB_BZ_SPEAKER, speaker, frame * 16, 0);
}

void CBiaoZhuListItem::DrawTitle(CDC* dc)
{
    const CRect& r = m_rect;
    LOGFONT font{};
    GetAppFont(95, 400)->GetLogFont(&font);
    // The title box is as wide as the measured title plus 20 px of padding.
    const CSize size = MeasureText(m_note.title, font);
    const CRect box(r.left + 16, r.bottom - 40, r.left + 16 + size.cx + 20, r.bottom - 16);
    DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), 4, RGB(13, 47, 74), 1, RGB(20, 25, 35), TRUE,
                    255);
    DrawTextAA(dc, m_note.title, RGB(230, 230, 0), box, 1, &font);
    const CString when = CTime(m_note.datetime).Format("%Y-%m-%d %H:%M:%S");
    // The date fills the space from the title box to 80 px short of the right edge, leaving room
    // for the delete mark.
    const CRect band(box.right, box.top, r.right - 80, box.bottom);
    DrawTextAA(dc, when, RGB(128, 135, 143), band, 2, &font);
}
