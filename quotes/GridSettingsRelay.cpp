#include "quotes/GridSettingsRelay.h"

#include "quotes/GridSettingListeners.h"
#include "quotes/GridStyle.h"
#include "shell/AppSettings.h"

namespace {

// The tables' one listener among the settings' listeners.
class GridSettingsRelay : public ISettingCfgNotify {
public:
    void OnQuoteSettingChanged() override { NotifyGridSettingChanged(); }
    void OnChartSettingChanged() override {}
};

}  // namespace

void InstallGridSettings()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SetGridFontSource([](LOGFONT& latin, LOGFONT& chinese) {
        const AppSettings* settings = GetAppSettings();
        latin = settings->GridEngFont;
        chinese = settings->GridChineseFont;
    });
    // Lives as long as the process: it must not leave the settings' set
    // during exit, after the settings object may be gone.
    new GridSettingsRelay;
}
