#include "marketdata/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#include <wmmintrin.h>
#endif

namespace {

#if defined(__x86_64__)

// Folding constants of the bit-reflected CRC-32 polynomial 0x104C11DB7:
// x^(n) mod P for the distances folded (4 blocks, 1 block, 64 and 32 bits),
// then P itself and the quotient x^64 / P for the final reduction.
alignas(16) constexpr std::uint64_t kFold4[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) constexpr std::uint64_t kFold1[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) constexpr std::uint64_t kFold64[2] = {0x0163cd6124, 0x0000000000};
alignas(16) constexpr std::uint64_t kReduce[2] = {0x01db710641, 0x01f7011641};

// acc moved 128 bits on (by the constants in k) and added to next.
__attribute__((target("pclmul,sse2"))) inline __m128i FoldInto(__m128i acc, __m128i next, __m128i k)
{
    __m128i low = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i high = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The checksum register (inverted, as zlib keeps it inside) after length
// bytes, length a multiple of 16 and at least 64.
__attribute__((target("pclmul,sse2"))) std::uint32_t Fold(std::uint32_t reg, const unsigned char* p,
                                                          std::size_t length)
{
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
    p += 64;
    length -= 64;
    while (length >= 64) {
        __m128i l1 = _mm_clmulepi64_si128(x1, k, 0x00);
        __m128i l2 = _mm_clmulepi64_si128(x2, k, 0x00);
        __m128i l3 = _mm_clmulepi64_si128(x3, k, 0x00);
        __m128i l4 = _mm_clmulepi64_si128(x4, k, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k, 0x11);
        x2 = _mm_clmulepi64_si128(x2, k, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k, 0x11);
        x4 = _mm_clmulepi64_si128(x4, k, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, l1), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, l2), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, l3), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, l4), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)));
        p += 64;
        length -= 64;
    }
    // The four lanes into one, then the remaining blocks of 16.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
    x1 = FoldInto(x1, x2, k);
    x1 = FoldInto(x1, x3, k);
    x1 = FoldInto(x1, x4, k);
    while (length >= 16) {
        x1 = FoldInto(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k);
        p += 16;
        length -= 16;
    }
    // 128 bits to 64, then to the 32 of the register.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kReduce));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool CanFold()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return can;
}

#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
    if (length >= 64 && CanFold()) {
        std::size_t folded = length & ~std::size_t{15};
        crc = ~Fold(~crc, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    // zlib takes at most 4 GB a call.
    while (length > 0) {
        uInt chunk = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = static_cast<std::uint32_t>(crc32(crc, p, chunk));
        p += chunk;
        length -= chunk;
    }
    return crc;
}
