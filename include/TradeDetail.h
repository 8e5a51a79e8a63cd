// One filled trade of a bill and a trade's note, as the bill replay manager
// (replay/) keeps them and its listeners read them.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"

struct TradeDetail {
    std::int64_t Id = 0;       // the service's trade id ("contractid")
    CString BreedCode;         // upper-case letters before the first digit
    CString Month;             // the contract code from its first digit on
    int TradingDay = 0;        // yyyymmdd, NextTradingDay of Time
    std::int64_t Time = 0;     // seconds since 1970
    char Direction = 'N';      // 'B' buy, 'S' sell
    char Offset = 'N';         // 'O' open, 'C' close
    int Volume = 0;
    double Fee = 0;
    double CloseProfit = 0;
    double Price = 0;

    // The trade's notes, kept by the bill replay manager under this Id
    // (defined with the manager, in replay/).
    void SetNote(int noteId, const CString& text) const;
    void RemoveNote(int noteId) const;
    int GetNoteCount() const;
};

// A trade's notes as the annotation views get them.
struct TradeNote {
    CString txt;
    int soundsec = 0;
    CString sound;
    std::int64_t datetime = 0;
};
