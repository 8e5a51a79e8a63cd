// One row of the annotation dialog's note list: stars, the text in the note's
// own font and colour, the picture or the voice button, title, date and a
// delete mark. The picture or voice file is fetched from the user's cloud
// folder when the row first becomes visible.
#pragma once

#include <string>

#include "include/ITickvault.h"
#include "replay/BiaoZhuParts.h"

class CBiaoZhuListItem : public IBiaoZhuListItem, public IFileDownloadNotify {
public:
    CBiaoZhuListItem(CDlgBiaoZhu* owner, const NoteInfo& note);
    ~CBiaoZhuListItem() override;
    CBiaoZhuListItem(const CBiaoZhuListItem&) = delete;
    CBiaoZhuListItem& operator=(const CBiaoZhuListItem&) = delete;

    const NoteInfo& GetNote() const override { return m_note; }
    void SetRect(const CRect& rect) override { m_rect = rect; }
    CRect GetRect() const override { return m_rect; }
    void Prepare() override;
    bool OnClick(int x, int y) override;
    void Draw(CDC* dc) override;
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
