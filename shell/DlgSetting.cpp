/*
 * Implements the settings dialog and its three pages. CDlgSetting creates the pages as dialogs,
 * makes them children placed below the tab strip, and shows the one that matches the selected tab.
 * Each page reads the shared AppSettings when it is initialised. On the OK command only the chart
 * page and then the quote page write back, each saving and notifying through its own call. The
 * quote page then re-registers the boss key. The version page only shows the version from
 * update.ini and the update notes file.
 */
#include "shell/DlgSetting.h"

#include "common/Paths.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Profile.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiApp.h"
#include "shell/AppResources.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kBossKeyHotKey = 101;

}  // namespace

// Does nothing without a main window. The old registration under the fixed id is removed first.
// The letter is then registered with Ctrl, and registered again with its code raised by 0x20: for
// 'A' (0x41) the second registration uses 0x61.
void ReRegisterBossKey(int key)
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return;
    UnregisterHotKey(main->GetSafeHwnd(), kBossKeyHotKey);
    RegisterHotKey(main->GetSafeHwnd(), kBossKeyHotKey, MOD_CONTROL | MOD_NOREPEAT, static_cast<UINT>(key));
    RegisterHotKey(main->GetSafeHwnd(), kBossKeyHotKey, MOD_CONTROL | MOD_NOREPEAT, static_cast<UINT>(key + 0x20));
}

// ---- quote page ------------------------------------------------------------

BOOL CSettingQuote::OnInitDialog()
{
    CDialog::OnInitDialog();
    AppSettings* s = GetAppSettings();
    m_chineseFont = s->GridChineseFont;
    m_latinFont = s->GridEngFont;
    // Both samples are built from the copied LOGFONTs, so the page shows the stored fonts before
    // any change is made.
    ShowSample(true);
    ShowSample(false);
    // The two radio buttons mirror LoadLayout: any nonzero value checks the first button and zero
    // checks the second.
    if (auto* on = static_cast<CButton*>(GetDlgItem(IDC_QUOTE_LAYOUT_ON)))
        on->SetCheck(s->LoadLayout != 0 ? BST_CHECKED : BST_UNCHECKED);
    if (auto* off = static_cast<CButton*>(GetDlgItem(IDC_QUOTE_LAYOUT_OFF)))
        off->SetCheck(s->LoadLayout == 0 ? BST_CHECKED : BST_UNCHECKED);
    if (auto* keys = static_cast<CComboBox*>(GetDlgItem(IDC_QUOTE_BOSSKEY))) {
        // Letters are added in order, so index i holds 'A' + i, and SetCurSel depends on this:
        // BossKey 'C' selects index 2. A stored key outside A–Z leaves nothing selected.
        for (char c = 'A'; c <= 'Z'; ++c)
            keys->AddString(CString(c));
        if (s->BossKey >= 'A' && s->BossKey <= 'Z')
            keys->SetCurSel(s->BossKey - 'A');
    }
    return TRUE;
}

void CSettingQuote::ShowSample(bool chinese)
{
    CFont& font = chinese ? m_chineseSample : m_latinSample;
    // The old font object is released before a new one is made from the current LOGFONT, because a
    // CFont holds only one handle. The sample control then draws with the new font.
    font.DeleteObject();
    font.CreateFontIndirect(chinese ? &m_chineseFont : &m_latinFont);
    if (CWnd* sample = GetDlgItem(chinese ? IDC_QUOTE_CHINESE_SAMPLE : IDC_QUOTE_LATIN_SAMPLE))
        sample->SetFont(&font);
}

void CSettingQuote::ChangeFont(bool chinese)
{
    LOGFONT& lf = chinese ? m_chineseFont : m_latinFont;
    // The font dialog starts from the current LOGFONT. If it is cancelled, the LOGFONT stays
    // unchanged and the sample is not rebuilt.
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetCurrentFont(&lf);
    ShowSample(chinese);
}

BOOL CSettingQuote::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_QUOTE_CHINESE_CHANGE || id == IDC_QUOTE_LATIN_CHANGE) {
        ChangeFont(id == IDC_QUOTE_CHINESE_CHANGE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSettingQuote::Apply()
{
    AppSettings* s = GetAppSettings();
    // Fonts are copied back only here, so choices made in the font dialog are lost if the settings
    // dialog closes without OK.
    s->GridChineseFont = m_chineseFont;
    s->GridEngFont = m_latinFont;
    if (auto* keys = static_cast<CComboBox*>(GetDlgItem(IDC_QUOTE_BOSSKEY))) {
        CString letter;
        keys->GetWindowText(letter);
        // The combo's edit text takes priority. When it is empty, the selected list entry is used;
        // with neither, the stored key stays. Only the first character is kept.
        if (letter.IsEmpty() && keys->GetCurSel() >= 0)
            keys->GetLBText(keys->GetCurSel(), letter);
        if (!letter.IsEmpty())
            s->BossKey = static_cast<unsigned char>(letter[0]);
    }
    auto* on = static_cast<CButton*>(GetDlgItem(IDC_QUOTE_LAYOUT_ON));
    // A missing control counts as unchecked and stores 0.
    s->LoadLayout = on && on->GetCheck() == BST_CHECKED ? 1 : 0;
    s->SaveAndNotifyQuote();
    // Runs after saving and uses the stored key, which may still be the old one.
    ReRegisterBossKey(s->BossKey);
}

// ---- chart page ------------------------------------------------------------

BOOL CSettingChart::OnInitDialog()
{
    CDialog::OnInitDialog();
    AppSettings* s = GetAppSettings();
    // Each option names the setting it edits, the ids and captions of its two buttons, and the
    // value each button stands for.
    struct Option {
        int* value;
        UINT firstId, secondId;
        const char* firstText;
        const char* secondText;
        int firstValue, secondValue;
    } options[4] = {
        {&s->AxisAlign, 1015, 1016, "左侧", "右侧", 1, 2},
        {&s->NewPrice, 1018, 1019, "显示", "隐藏", 1, 0},
        {&s->MouseWheel, 1020, 1021, "缩放K线", "切换合约", 1, 2},
        {&s->PanKouDir, 1022, 1023, "最新价在顶部", "最新价在低部", 1, 2},
    };
    for (int i = 0; i < 4; ++i) {
        RadioPair& pair = m_pairs[i];
        const Option& o = options[i];
        pair.value = o.value;
        pair.firstValue = o.firstValue;
        pair.secondValue = o.secondValue;
        // Rows are 27 dialog units apart; row 2, for example, spans 64 to 79 before conversion to
        // pixels.
        const CRect row = DialogUnitsToPixels(CRect(80, 10 + 27 * i, 270, 25 + 27 * i));
        // An empty static control as the strip: it shows the page's own
        // background behind the buttons.
        auto strip = std::make_unique<CStatic>();
        strip->Create("", WS_CHILD | WS_VISIBLE, row, this);
        pair.strip = std::move(strip);
        pair.first = std::make_unique<CButton>();
        // Button rectangles are relative to the strip, so both buttons start at the strip's left
        // edge and top, whatever the row.
        pair.first->Create(o.firstText, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 0, 130, row.Height()),
                           pair.strip.get(), o.firstId);
        pair.second = std::make_unique<CButton>();
        pair.second->Create(o.secondText, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON,
                            CRect(135, 0, 280, row.Height()), pair.strip.get(), o.secondId);
        // Only the value 1 checks the first button; any other value, such as AxisAlign 2, checks
        // the second. Every first value here is 1, so this test matches the first button's
        // meaning.
        const bool firstChecked = *o.value == 1;
        pair.first->SetCheck(firstChecked ? BST_CHECKED : BST_UNCHECKED);
        pair.second->SetCheck(firstChecked ? BST_UNCHECKED : BST_CHECKED);
    }
    return TRUE;
}

void CSettingChart::Apply()
{
    // Pairs that were never set up (null value or button) are skipped. Otherwise the checked
    // button decides which of the two values is written: with "显示" unchecked, NewPrice gets 0.
    for (RadioPair& pair : m_pairs)
        if (pair.value && pair.first)
            *pair.value = pair.first->GetCheck() == BST_CHECKED ? pair.firstValue : pair.secondValue;
    GetAppSettings()->SaveAndNotifyChart();
}

// ---- version page ----------------------------------------------------------

CString CSettingVersion::ReadNotes(const CString& path)
{
    CString notes;
    FILE* file = OpenFile(path, "rb");
    if (!file)
        return notes;
    char line[1024];
    // fgets reads at most 1023 characters, so a longer line arrives in pieces, each trimmed and
    // given its own line end. Trimming also removes the file's own line endings. A missing file
    // gives an empty string.
    while (std::fgets(line, sizeof line, file)) {
        CString text(line);
        text.Trim();
        notes += text + "\r\n";
    }
    std::fclose(file);
    return notes;
}

BOOL CSettingVersion::OnInitDialog()
{
    CDialog::OnInitDialog();
    char version[100] = {};
    // A missing file or key leaves the version empty after the label.
    GetPrivateProfileString("update", "strver", "", version, sizeof version, GetModuleDir() + "\\config\\update.ini");
    SetDlgItemText(IDC_VERSION_LABEL, CString("版本号:") + version + "     版本类型:内测版本");
    SetDlgItemText(IDC_VERSION_NOTES, ReadNotes(GetModuleDir() + "\\update\\updateinfo.txt"));
    return TRUE;
}

void CSettingVersion::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // The notes control fills the page below a 40-pixel band, with a 4-pixel margin on the left
    // and right.
    if (CWnd* notes = GetDlgItem(IDC_VERSION_NOTES))
        notes->MoveWindow(4, 40, cx - 8, cy - 40);
}

// ---- dialog ----------------------------------------------------------------

CDlgSetting::CDlgSetting(CWnd* parent) : CDialog(IDD_DLG_SETTING, parent)
{
    EnsureAppResources();
}

BOOL CDlgSetting::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tab.SubclassDlgItem(IDC_SETTING_TAB, this);
    const char* captions[] = {"行情报价", "K线分时", "版本信息"};
    for (int i = 0; i < 3; ++i)
        m_tab.InsertItem(i, captions[i]);
    CRect rc;
    GetClientRect(&rc);
    // The tab strip takes the top 24 pixels. The page rectangle sits under it, 2 pixels in from
    // each side, and ends 52 pixels above the bottom.
    m_tab.MoveWindow(0, 0, rc.Width(), 24);
    CRect page(2, 24, rc.Width() - 2, rc.Height() - 52);
    m_quote.Create(IDD_SETTING_QUOTE, this);
    m_chart.Create(IDD_SETTING_CHART, this);
    m_version.Create(IDD_SETTING_VERSION, this);
    for (CDialog* p : {static_cast<CDialog*>(&m_quote), static_cast<CDialog*>(&m_chart),
                       static_cast<CDialog*>(&m_version)}) {
        // Dialogs are made as pop-ups owned by this one; the pages live inside
        // it. Passing through the tab control first makes the window layer
        // take the new parent as a change.
        p->ModifyStyle(WS_POPUP, WS_CHILD);
        p->SetParent(&m_tab);
        p->SetParent(this);
        p->MoveWindow(&page);
    }
    // The first tab is shown directly, because SetCurSel does not send TCN_SELCHANGE.
    m_tab.SetCurSel(0);
    ShowTab(0);
    return TRUE;
}

void CDlgSetting::ShowTab(int index)
{
    // Exactly one page is shown for an index of 0 to 2. Any other index, such as -1 when the tab
    // control has no selection, hides all three.
    m_quote.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    m_chart.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
    m_version.ShowWindow(index == 2 ? SW_SHOW : SW_HIDE);
}

void CDlgSetting::ApplyAll()
{
    // The version page has nothing to apply and is not called.
    m_chart.Apply();
    m_quote.Apply();
    EndDialog(IDOK);
}

BOOL CDlgSetting::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SETTING_OK) {
        ApplyAll();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgSetting::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Only a selection change of the tab control is handled here; all other notifications go to
    // the base class.
    if (header && header->idFrom == IDC_SETTING_TAB && header->code == TCN_SELCHANGE) {
        ShowTab(m_tab.GetCurSel());
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
