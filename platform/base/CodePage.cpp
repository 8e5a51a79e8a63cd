/*
 * Converts text between GBK and UTF-8 or UTF-16 with iconv. Pure-ASCII input is copied without a
 * converter. Decoding tries GBK, then GB18030; encoding goes to UTF-32LE first and from there to
 * GBK, where characters GBK lacks become '?'. Converters are cached per thread and per direction,
 * and a failed conversion gives an empty string.
 */
#include "platform/base/CodePage.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <utility>

static_assert(std::endian::native == std::endian::little, "UTF-16LE/UTF-32LE are used as the native forms");

namespace {

// iconv descriptors are costly to open and not thread safe, so each thread
// keeps its own, one per direction.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open returns (iconv_t)-1 on failure; such a converter fails every Run.
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in. An unmappable input unit of unitSize bytes becomes
    // substitute when unitSize > 0; any other error fails the conversion.
    bool Run(const char* in, std::size_t size, std::string& out, std::size_t unitSize = 0, const char* substitute = "")
    {
        out.clear();
        if (!Ok())
            return false;
        // Resets the shift state so a previous failed run cannot affect this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        std::size_t left = size;
        // The chunk is reused each round; at 4 output bytes per input byte plus slack most texts
        // fit in one round, and E2BIG just appends what was written and loops.
        std::string chunk(size * 4 + 16, '\0');
        while (true) {
            char* dst = chunk.data();
            std::size_t room = chunk.size();
            // Empty input, or input fully consumed by an earlier round, takes the flush form,
            // which writes any final shift sequence.
            std::size_t rc = left ? iconv(m_cd, &src, &left, &dst, &room) : iconv(m_cd, nullptr, nullptr, &dst, &room);
            // Appended before checking rc, because iconv has already advanced dst past the bytes
            // it wrote, even on error.
            out.append(chunk.data(), chunk.size() - room);
            if (rc != static_cast<std::size_t>(-1)) {
                if (left == 0)
                    return true;
                continue;
            }
            if (errno == E2BIG)
                continue;
            // Only an invalid sequence with a whole unit left is replaced: that unit is skipped
            // and substitute appended. Any other error, such as an incomplete sequence at the end,
            // fails.
            if (errno == EILSEQ && unitSize > 0 && left >= unitSize) {
                out += substitute;
                src += unitSize;
                left -= unitSize;
                continue;
            }
            return false;
        }
    }

private:
    iconv_t m_cd;
};

Converter& ConverterFor(const char* to, const char* from)
{
    // Keyed by the encoding names, so each thread opens a descriptor once per pair and then reuses
    // it.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> converters;
    auto& slot = converters[{to, from}];
    if (!slot)
        slot = std::make_unique<Converter>(to, from);
    return *slot;
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// GBK first; GB18030 is a superset and also decodes what some writers put
// into "GBK" texts.
std::string DecodeGbk(std::string_view gbk, const char* to)
{
    std::string out;
    if (ConverterFor(to, "GBK").Run(gbk.data(), gbk.size(), out))
        return out;
    // Run clears out before converting, so the GB18030 attempt does not inherit partial output
    // from the failed GBK one.
    if (ConverterFor(to, "GB18030").Run(gbk.data(), gbk.size(), out))
        return out;
    return {};
}

// UTF-32 (already validated) to GBK; characters GBK lacks become '?'.
std::string EncodeGbk(const std::string& utf32)
{
    std::string out;
    if (!ConverterFor("GBK", "UTF-32LE").Run(utf32.data(), utf32.size(), out, 4, "?"))
        return {};
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    if (IsAscii(gbk))
        return std::string(gbk);
    return DecodeGbk(gbk, "UTF-8");
}

std::string GbkToUtf8(const char* gbk)
{
    return gbk ? GbkToUtf8(std::string_view(gbk)) : std::string();
}

std::string Utf8ToGbk(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string utf32;
    if (!ConverterFor("UTF-32LE", "UTF-8").Run(utf8.data(), utf8.size(), utf32))
        return {};
    return EncodeGbk(utf32);
}

std::string Utf8ToGbk(const char* utf8)
{
    return utf8 ? Utf8ToGbk(std::string_view(utf8)) : std::string();
}

std::u16string GbkToUtf16(std::string_view gbk)
{
    std::string bytes;
    if (IsAscii(gbk)) {
        // Each ASCII byte widens to the same value as a UTF-16 code unit.
        return std::u16string(gbk.begin(), gbk.end());
    }
    bytes = DecodeGbk(gbk, "UTF-16LE");
    // Two bytes make one code unit; a failed decode gives no bytes and so an empty result.
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::u16string GbkToUtf16(const char* gbk)
{
    return gbk ? GbkToUtf16(std::string_view(gbk)) : std::u16string();
}

std::string Utf16ToGbk(std::u16string_view utf16)
{
    // Surrogates are paired by hand: a lone one makes the text malformed.
    std::string utf32;
    utf32.reserve(utf16.size() * 4);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                return {};
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return {};
        }
        // c is written as its 4 native bytes, which the endianness check above makes the UTF-32LE
        // input EncodeGbk expects.
        utf32.append(reinterpret_cast<const char*>(&c), 4);
    }
    return EncodeGbk(utf32);
}
