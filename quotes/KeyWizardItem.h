// One entry of the key wizard: a contract, an indicator, a period or a
// numbered command, with the texts typed input is matched against.
#pragma once

#include "include/DC_Records.h"
#include "platform/base/CString.h"

enum KeyWizardItemType {
    KEY_WIZARD_CONTRACT = 0,
    KEY_WIZARD_INDICATOR = 1,
    KEY_WIZARD_PERIOD = 2,
    KEY_WIZARD_COMMAND = 3,
};

struct KeyWizardItem {
    CString Key;       // contract code, indicator name, period or command number
    CString Caption;   // pinyin initials of a contract name, an indicator's name
    int Type = KEY_WIZARD_CONTRACT;
    DC_Contract Contract;  // contracts only
    CString Display;   // the line shown in the list
    int PeriodKind = 0;
    int PeriodCount = 0;
};
