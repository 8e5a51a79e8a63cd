#include "marketdata/PackedQuotes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kQuoteBytes = sizeof(DC_Quote);

// Each quote's bytes after the first become their difference from the quote
// before (exclusive or), in place, from the last quote back to the second.
void Difference(unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = count; i-- > 1;) {
        unsigned char* q = bytes + i * kQuoteBytes;
        const unsigned char* before = q - kQuoteBytes;
        for (std::size_t b = 0; b < kQuoteBytes; ++b)
            q[b] ^= before[b];
    }
}

// The inverse: from the second quote on, each is its difference applied to
// the quote before it.
void Undifference(unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 1; i < count; ++i) {
        unsigned char* q = bytes + i * kQuoteBytes;
        const unsigned char* before = q - kQuoteBytes;
        for (std::size_t b = 0; b < kQuoteBytes; ++b)
            q[b] ^= before[b];
    }
}

}  // namespace

CPackedQuotes::CPackedQuotes(std::span<const DC_Quote> quotes) : m_count(quotes.size())
{
    if (quotes.empty())
        return;
    m_firstTradingDay = quotes.front().TradingDay;
    m_lastTradingDay = quotes.back().TradingDay;
    const std::size_t pieces = (quotes.size() + kPieceQuotes - 1) / kPieceQuotes;
    // Room for the worst case of every piece: pages that stay untouched cost
    // nothing, and the packed day is copied to a block of its exact size.
    const uLong pieceBound = compressBound(static_cast<uLong>(kPieceQuotes * kQuoteBytes));
    MappedVector<unsigned char> packed(pieces * pieceBound);
    MappedVector<unsigned char> piece(kPieceQuotes * kQuoteBytes);
    m_pieces.reserve(pieces);
    std::size_t used = 0;
    for (std::size_t first = 0; first < quotes.size(); first += kPieceQuotes) {
        const std::size_t count = std::min(kPieceQuotes, quotes.size() - first);
        const std::span<const DC_Quote> part = quotes.subspan(first, count);
        const int maxDay = std::max_element(part.begin(), part.end(), [](const DC_Quote& a, const DC_Quote& b) {
                               return a.TradingDay < b.TradingDay;
                           })->TradingDay;
        m_maxTradingDay = first == 0 ? maxDay : std::max(m_maxTradingDay, maxDay);
        const std::size_t bytes = count * kQuoteBytes;
        std::memcpy(piece.data(), part.data(), bytes);
        Difference(piece.data(), count);
        uLongf size = pieceBound;
        // Without memory for the deflater the piece is kept as it stands.
        const bool deflated = compress2(packed.data() + used, &size, piece.data(), static_cast<uLong>(bytes),
                                        Z_BEST_SPEED) == Z_OK;
        if (!deflated) {
            std::memcpy(packed.data() + used, piece.data(), bytes);
            size = static_cast<uLongf>(bytes);
        }
        m_pieces.push_back({used, static_cast<std::size_t>(size), count, maxDay, deflated});
        used += size;
    }
    m_bytes.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(used));
}

bool CPackedQuotes::Unpack(std::size_t index, MappedVector<DC_Quote>* out) const
{
    if (index >= m_pieces.size())
        return false;
    const Piece& piece = m_pieces[index];
    const std::size_t bytes = piece.Count * kQuoteBytes;
    out->resize(piece.Count);
    auto* to = reinterpret_cast<unsigned char*>(out->data());
    if (piece.Deflated) {
        uLongf size = static_cast<uLongf>(bytes);
        if (uncompress(to, &size, m_bytes.data() + piece.Offset, static_cast<uLong>(piece.Size)) != Z_OK ||
            size != bytes) {
            out->clear();
            return false;
        }
    } else {
        std::memcpy(to, m_bytes.data() + piece.Offset, bytes);
    }
    Undifference(to, piece.Count);
    return true;
}
