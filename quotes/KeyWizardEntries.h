// The key wizard's entry list and its matching rules, shared by the wizard
// window and the compact quote list's search box.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "quotes/KeyWizardItem.h"

class KeyWizardEntries {
public:
    // Indicators, periods and commands, then every contract of every exchange.
    void BuildItems();
    const std::vector<KeyWizardItem>& Items() const { return m_items; }

    // The indexes of the entries that match the typed text, in list order: at
    // most 101 before the continuous contracts of one-letter commodities,
    // which come last. The text is used as given; an empty one matches nothing.
    std::vector<int> Match(const CString& text) const;
    // The contracts among the matches of text.
    void FindContracts(std::vector<DC_Contract>& out, const CString& text) const;

    // Most rows listed before the held-back matches: the list stops once it
    // holds more than this many.
    static constexpr int MAX_ROWS = 100;

private:
    std::vector<int> MatchEntries(const CString& text, bool contractsOnly) const;
    void AddContracts();

    std::vector<KeyWizardItem> m_items;
};
