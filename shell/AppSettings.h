// The program's one settings object behind "\config\setting.ini": the quote
// table's fonts, the chart options, the boss key and the layout memory switch,
// and the listeners that hear about changes.
#pragma once

#include "include/IAppSettings.h"
#include "platform/ui/WinGdi.h"

#include <set>

class AppSettings {
public:
    void Load();
    void Save();
    void SaveAndNotifyQuote();
    void SaveAndNotifyChart();

    LOGFONT GridEngFont;
    LOGFONT GridChineseFont;
    int LoadLayout = 0;
    int AxisAlign = 2;
    int NewPrice = 1;
    int MouseWheel = 1;
    int PanKouDir = 1;
    bool Loaded = false;
    int BossKey = 74;
    std::set<ISettingCfgNotify*> Listeners;

    static CString FilePath();
};

// The process-wide settings, loaded on first use.
AppSettings* GetAppSettings();
// The settings as the quote and chart windows read them (installed at
// start): every call goes to GetAppSettings, so the file is still read on
// first use, and listeners (ISettingCfgNotify) join its listener set.
IAppSettings* GetAppSettingsService();

// One page of the settings dialog.
class ISettingPage {
public:
    virtual void Apply() = 0;

protected:
    ~ISettingPage() = default;
};
