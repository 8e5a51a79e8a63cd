// The quote tables that follow the quote-table settings. The settings object
// lives in the shell; it relays a saved quote setting to every table here
// through NotifyGridSettingChanged (one relay listener of its own).
#pragma once

class IGridSettingListener {
public:
    virtual void OnQuoteSettingChanged() = 0;

protected:
    ~IGridSettingListener() = default;
};

void AddGridSettingListener(IGridSettingListener* listener);
void RemoveGridSettingListener(IGridSettingListener* listener);
// Calls OnQuoteSettingChanged of every listener; user-interface thread.
void NotifyGridSettingChanged();
