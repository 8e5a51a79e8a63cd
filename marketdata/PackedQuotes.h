// A loaded day of recorded quotes, held packed while a market replay plays
// it: pieces of kPieceQuotes quotes, each quote stored as its difference (bit
// by bit) from the quote before it and the piece deflated. Consecutive quotes
// differ in a few fields only, so a day takes a fraction of its unpacked size;
// the replay unpacks one piece at a time, as the clock reaches it. Unpacking
// gives back every byte of every quote as it was packed.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "include/DC_Records.h"
#include "platform/base/MappedMemory.h"

// Seen outside the centre's library: the bill replay holds its day packed too.
class __attribute__((visibility("default"))) CPackedQuotes {
public:
    // Quotes per piece: an unpacked piece (about 270 KB) is on pages of its own.
    static constexpr std::size_t kPieceQuotes = 1536;

    CPackedQuotes() = default;
    explicit CPackedQuotes(std::span<const DC_Quote> quotes);

    std::size_t Count() const { return m_count; }
    std::size_t PieceCount() const { return m_pieces.size(); }
    // The bytes the packed quotes take (their pieces and the pieces' index).
    std::size_t PackedBytes() const { return m_bytes.capacity() + m_pieces.capacity() * sizeof(Piece); }
    // The trading day of the first and of the last quote, and the latest of all.
    int FirstTradingDay() const { return m_firstTradingDay; }
    int LastTradingDay() const { return m_lastTradingDay; }
    int MaxTradingDay() const { return m_maxTradingDay; }
    // The latest trading day of the piece's quotes.
    int PieceMaxTradingDay(std::size_t piece) const { return m_pieces[piece].MaxTradingDay; }

    // Unpacks the piece into out (its quotes from index piece * kPieceQuotes
    // on); false when the packed bytes are damaged.
    bool Unpack(std::size_t piece, MappedVector<DC_Quote>* out) const;

private:
    struct Piece {
        std::size_t Offset = 0;  // into m_bytes
        std::size_t Size = 0;
        std::size_t Count = 0;
        int MaxTradingDay = 0;
        bool Deflated = true;  // else stored as differences only
    };
    std::size_t m_count = 0;
    int m_firstTradingDay = 0;
    int m_lastTradingDay = 0;
    int m_maxTradingDay = 0;
    std::vector<Piece> m_pieces;
    MappedVector<unsigned char> m_bytes;
};
