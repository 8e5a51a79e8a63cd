#include "quotes/GridSettingsRelay.h"

#include "include/IAppSettings.h"
#include "quotes/GridSettingListeners.h"
#include "quotes/GridStyle.h"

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
    // Without the program's settings the tables keep their built-in fonts.
    IAppSettings* settings = InstalledService<IAppSettings>::Get();
    if (installed || !settings)
        return;
    installed = true;
    // The settings are read when the first table builds the grid style, not
    // at start-up: the settings file is read once, from the program folder
    // as it is when the quote windows first show.
    SetGridFontSource([settings](LOGFONT& latin, LOGFONT& chinese) {
        // Lives as long as the process: it must not leave the settings' set
        // during exit, after the settings object may be gone.
        static GridSettingsRelay* relay = new GridSettingsRelay;
        (void)relay;
        latin = settings->GetGridEngFont();
        chinese = settings->GetGridChineseFont();
    });
}
