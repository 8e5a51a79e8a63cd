/*
 * Keeps the grid fonts and the chart and general options in one AppSettings object backed by
 * config\setting.ini in the module directory. GetAppSettings loads the file on first use. Load
 * starts from built-in defaults and lets each stored key override them, and Save writes every
 * field back. The SaveAndNotify methods save and then tell each listener which group changed, and
 * AppSettingsService reaches the same object through GetAppSettings.
 */
#include "shell/AppSettings.h"

#include "common/Paths.h"
#include "platform/base/Profile.h"
#include "platform/ui/GdiObjects.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDefaultBossKey = 74;   // 'J'

LOGFONT PointFont(int pointSize10, const char* face)
{
    CFont font;
    font.CreatePointFont(pointSize10, face);
    LOGFONT lf;
    font.GetLogFont(&lf);
    return lf;
}

int ReadInt(const char* section, const char* key, int fallback, const CString& path)
{
    return static_cast<int>(GetPrivateProfileInt(section, key, fallback, path));
}

void WriteInt(const char* section, const char* key, int value, const CString& path)
{
    // 16 bytes hold any 32-bit int in decimal, with its sign and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileString(section, key, text, path);
}

void ReadFont(const char* section, LOGFONT& lf, const CString& path)
{
    // Each read falls back to the value lf already holds, FontName included, so keys missing from
    // the file keep the PointFont defaults set in Load.
    lf.lfHeight = ReadInt(section, "Height", lf.lfHeight, path);
    lf.lfWidth = ReadInt(section, "Width", lf.lfWidth, path);
    lf.lfWeight = ReadInt(section, "FontWeight", lf.lfWeight, path);
    char face[99] = {};
    GetPrivateProfileString(section, "FontName", lf.lfFaceName, face, sizeof face, path);
    // A face longer than the record's field is cut to fit rather than
    // overrunning it.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
}

void WriteFont(const char* section, const LOGFONT& lf, const CString& path)
{
    WriteInt(section, "Height", lf.lfHeight, path);
    WriteInt(section, "Width", lf.lfWidth, path);
    WriteInt(section, "FontWeight", lf.lfWeight, path);
    WritePrivateProfileString(section, "FontName", lf.lfFaceName, path);
}

}  // namespace

CString AppSettings::FilePath()
{
    return GetModuleDir() + "\\config\\setting.ini";
}

void AppSettings::Load()
{
    const CString path = FilePath();
    GridEngFont = PointFont(130, "Calibri");
    GridChineseFont = PointFont(120, "simsun");
    ReadFont("GridEngFont", GridEngFont, path);
    ReadFont("GridChineseFont", GridChineseFont, path);
    // These section names must match the ones Save writes, Gernral spelling included, or saved
    // values are not read back.
    LoadLayout = ReadInt("Gernral", "LoadLayout", 0, path);
    AxisAlign = ReadInt("Chart", "AxisAlign", 2, path);
    NewPrice = ReadInt("Chart", "NewPrice", 1, path);
    MouseWheel = ReadInt("Chart", "MouseWheel", 1, path);
    PanKouDir = ReadInt("Chart", "PanKouDir", 1, path);
    BossKey = ReadInt("Gernral", "BossKey", kDefaultBossKey, path);
    // A stored 0 is treated like a missing key, so the boss key falls back to 74.
    if (BossKey == 0)
        BossKey = kDefaultBossKey;
    Loaded = true;
}

void AppSettings::Save()
{
    const CString path = FilePath();
    // The config folder is created first so the profile writes have a directory to write into.
    CreateDirectoryPath(GetModuleDir() + "\\config");
    WriteFont("GridEngFont", GridEngFont, path);
    WriteFont("GridChineseFont", GridChineseFont, path);
    WriteInt("Gernral", "LoadLayout", LoadLayout, path);
    WriteInt("Chart", "AxisAlign", AxisAlign, path);
    WriteInt("Chart", "NewPrice", NewPrice, path);
    WriteInt("Chart", "MouseWheel", MouseWheel, path);
    WriteInt("Chart", "PanKouDir", PanKouDir, path);
    WriteInt("Gernral", "BossKey", BossKey, path);
}

void AppSettings::SaveAndNotifyQuote()
{
    Save();
    // Iterating over a copy of Listeners lets a listener add or remove itself during its callback
    // without breaking the loop.
    for (ISettingCfgNotify* listener : std::set<ISettingCfgNotify*>(Listeners))
        listener->OnQuoteSettingChanged();
}

void AppSettings::SaveAndNotifyChart()
{
    Save();
    for (ISettingCfgNotify* listener : std::set<ISettingCfgNotify*>(Listeners))
        listener->OnChartSettingChanged();
}

AppSettings* GetAppSettings()
{
    static AppSettings settings;
    // Loaded is set only at the end of Load, so the first caller reads the file and later calls
    // return the cached object.
    if (!settings.Loaded)
        settings.Load();
    return &settings;
}

namespace {

class AppSettingsService : public IAppSettings {
public:
    // Getters return by value, so a caller's copy does not follow later changes to the settings.
    LOGFONT GetGridEngFont() override { return GetAppSettings()->GridEngFont; }
    LOGFONT GetGridChineseFont() override { return GetAppSettings()->GridChineseFont; }
    int GetAxisAlign() override { return GetAppSettings()->AxisAlign; }
    int GetNewPrice() override { return GetAppSettings()->NewPrice; }
    int GetMouseWheel() override { return GetAppSettings()->MouseWheel; }
    int GetPanKouDir() override { return GetAppSettings()->PanKouDir; }
    void AddSettingListener(ISettingCfgNotify* listener) override { GetAppSettings()->Listeners.insert(listener); }
    void RemoveSettingListener(ISettingCfgNotify* listener) override { GetAppSettings()->Listeners.erase(listener); }
};

}  // namespace

IAppSettings* GetAppSettingsService()
{
    static AppSettingsService service;
    return &service;
}
