// Resource ids of the application shell's windows (login, main frame, menu,
// settings) and their registration.
#pragma once

#include "platform/ui/UiApi.h"
#include "widgets/WidgetResources.h"

constexpr UINT IDS_OLE_INIT_FAILED = 100;
constexpr UINT IDB_CONNECTION = 314;
constexpr UINT IDD_DLG_LOGIN = 315;
constexpr UINT IDD_DLG_SETTING = 344;
constexpr UINT IDD_SETTING_QUOTE = 346;
constexpr UINT IDD_SETTING_CHART = 347;
constexpr UINT IDD_SETTING_VERSION = 348;

// Login dialog controls
constexpr UINT IDC_LOGIN_NAME = 1000;
constexpr UINT IDC_LOGIN_PASSWORD = 1001;
constexpr UINT IDC_LOGIN_SMSCODE = 1002;

// Settings dialog controls
constexpr UINT IDC_SETTING_TAB = 1006;
constexpr UINT IDC_SETTING_OK = 1011;
constexpr UINT IDC_QUOTE_CHINESE_SAMPLE = 1002;
constexpr UINT IDC_QUOTE_LATIN_SAMPLE = 1016;
constexpr UINT IDC_QUOTE_CHINESE_CHANGE = 1011;
constexpr UINT IDC_QUOTE_LATIN_CHANGE = 1012;
constexpr UINT IDC_QUOTE_LAYOUT_ON = 1015;
constexpr UINT IDC_QUOTE_LAYOUT_OFF = 1018;
constexpr UINT IDC_QUOTE_BOSSKEY = 1017;
constexpr UINT IDC_VERSION_LABEL = 1002;
constexpr UINT IDC_VERSION_NOTES = 1000;

// Registers the shell's templates, menu, strings and pictures once (the
// window kit's included).
void EnsureAppResources();
