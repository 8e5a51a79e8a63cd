// The settings dialog: three tab pages (quote table, charts, version) whose
// changes are applied together by "确定".
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"
#include "shell/AppSettings.h"

#include <memory>

class CSettingQuote : public CDialog, public ISettingPage {
public:
    CSettingQuote() : CDialog(0, nullptr) {}
    void Apply() override;
    LOGFONT m_chineseFont;
    LOGFONT m_latinFont;
    CFont m_chineseSample;
    CFont m_latinSample;
    // Chooses a font for one of the samples with the system font dialog.
    void ChangeFont(bool chinese);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSample(bool chinese);
};

class CSettingChart : public CDialog, public ISettingPage {
public:
    CSettingChart() : CDialog(0, nullptr) {}
    void Apply() override;

    // One option as a pair of radio buttons in a strip of their own, so that
    // each pair is exclusive on its own.
    struct RadioPair {
        std::unique_ptr<CWnd> strip;
        std::unique_ptr<CButton> first;
        std::unique_ptr<CButton> second;
        int* value = nullptr;
        int firstValue = 1;
        int secondValue = 2;
    };
    RadioPair m_pairs[4];

protected:
    BOOL OnInitDialog() override;
};

class CSettingVersion : public CDialog, public ISettingPage {
public:
    CSettingVersion() : CDialog(0, nullptr) {}
    void Apply() override {}
    // The update notes, each line trimmed and ended with "\r\n".
    static CString ReadNotes(const CString& path);

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy) override;
};

class CDlgSetting : public CDialog {
public:
    explicit CDlgSetting(CWnd* parent = nullptr);

    CTabCtrl m_tab;
    CSettingQuote m_quote;
    CSettingChart m_chart;
    CSettingVersion m_version;

    void ShowTab(int index);
    // "确定": apply the chart page, then the quote page, then close.
    void ApplyAll();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Re-registers the boss key (Ctrl plus the letter, and its code + 0x20) on
// the main window after the setting changed.
void ReRegisterBossKey(int key);
