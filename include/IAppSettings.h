// The program's settings as the quote and chart windows read them: the quote
// table's fonts, the chart options and the tick direction, and the listener
// interface through which a saved setting reaches the windows. The program
// installs its settings object (InstalledService<IAppSettings>) at start,
// before the first window exists. Optional: without it the tables keep their
// built-in fonts and the charts their default options, and a listener hears
// nothing.
#pragma once

#include "include/InstalledService.h"
#include "platform/ui/WinGdi.h"

class ISettingCfgNotify;

class IAppSettings {
public:
    static constexpr const char* kServiceName = "IAppSettings";
    // The quote table's fonts: Latin text ("GridEngFont") and Chinese text
    // ("GridChineseFont").
    virtual LOGFONT GetGridEngFont() = 0;
    virtual LOGFONT GetGridChineseFont() = 0;
    // The chart options of section "Chart": AxisAlign (default 2), NewPrice
    // (default 1), MouseWheel (default 1) and PanKouDir (1: the newest tick
    // at the top).
    virtual int GetAxisAlign() = 0;
    virtual int GetNewPrice() = 0;
    virtual int GetMouseWheel() = 0;
    virtual int GetPanKouDir() = 0;
    // The listener set that hears every saved setting.
    virtual void AddSettingListener(ISettingCfgNotify* listener) = 0;
    virtual void RemoveSettingListener(ISettingCfgNotify* listener) = 0;

protected:
    ~IAppSettings() = default;
};

// Hears about saved settings. Constructing one enters it into the listener
// set of the installed settings, destroying it leaves that set; without
// installed settings it hears nothing.
class ISettingCfgNotify {
public:
    ISettingCfgNotify() : m_settings(InstalledService<IAppSettings>::Get())
    {
        if (m_settings)
            m_settings->AddSettingListener(this);
    }
    ISettingCfgNotify(const ISettingCfgNotify&) = delete;
    ISettingCfgNotify& operator=(const ISettingCfgNotify&) = delete;
    virtual void OnQuoteSettingChanged() = 0;
    virtual void OnChartSettingChanged() = 0;

protected:
    virtual ~ISettingCfgNotify()
    {
        if (m_settings)
            m_settings->RemoveSettingListener(this);
    }

private:
    IAppSettings* m_settings;
};
