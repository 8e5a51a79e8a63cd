// One row of the annotation dialog's note list: stars, the text in the note's
// own font and colour, the picture or the voice button, title, date and a
// delete mark. The picture or voice file is fetched from the user's cloud
// folder when the row first becomes visible.
#pragma once

#include <string>

#include "include/ITickvault.h"
#include "platform/base/Geometry.h"
#include "replay/NoteJson.h"

class CDC;
class CDlgBiaoZhu;

class CBiaoZhuListItem : public IFileDownloadNotify {
public:
    CBiaoZhuListItem(CDlgBiaoZhu* owner, const NoteInfo& note);
    virtual ~CBiaoZhuListItem();
    CBiaoZhuListItem(const CBiaoZhuListItem&) = delete;
    CBiaoZhuListItem& operator=(const CBiaoZhuListItem&) = delete;

    const NoteInfo& GetNote() const { return m_note; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    CRect GetRect() const { return m_rect; }
    // Called when the row overlaps the visible list (starts its downloads).
    void Prepare();
    // True when the click in dialog coordinates was consumed.
    bool OnClick(int x, int y);
    void Draw(CDC* dc);
    void OnFileDownloaded(int result, std::string objectName, std::string localPath) override;

    bool HasPicture() const;
    bool HasVoice() const { return !m_note.sound.IsEmpty(); }
    bool IsPlaying();
    const CString& GetLocalPath() const { return m_localPath; }
    CRect GetVoiceRect() const { return m_voiceRect; }
    CRect GetDeleteRect() const { return m_deleteRect; }

private:
    void DrawStars(CDC* dc);
    void DrawText(CDC* dc);
    void DrawVoice(CDC* dc, bool hovered);
    void DrawTitle(CDC* dc);
    CPoint CursorInOwner() const;

    CDlgBiaoZhu* m_owner;
    NoteInfo m_note;
    CRect m_rect;
    CRect m_voiceRect;
    CRect m_deleteRect;
    bool m_playing = false;
    DWORD m_playStart = 0;
    CString m_localPath;
    bool m_downloadAsked = false;
};
