/*
 * Encodes bytes as base64 text with '=' padding and decodes such text back, using one 64-character
 * alphabet and a reverse table built from it at compile time. Encoding turns each whole three-byte
 * group into four characters, then pads a one- or two-byte tail. Decoding gathers six-bit values
 * four at a time and flushes a partial group at the end.
 */
#include "common/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, which the decoder takes as the end of the data.
constexpr std::array<signed char, 256> MakeDecodeTable()
{
    std::array<signed char, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr std::array<signed char, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(const unsigned char* data, std::size_t length)
{
    std::string out;
    if (!data)
        return out;
    // Four characters for each started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = length - i;
    if (rest > 0) {
        // A one-byte tail gives two characters and "=="; a two-byte tail gives three and "=". For
        // "M" (0x4D), v is 0x4D0000, giving indices 19 and 16, so the text is "TQ==".
        unsigned v = data[i] << 16;
        if (rest == 2)
            v |= data[i + 1] << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void Base64Decode(const std::string& text, std::vector<unsigned char>& out)
{
    unsigned group = 0;
    int filled = 0;
    for (unsigned char c : text) {
        int v = kDecode[c];
        if (v < 0)
            break;  // '=' or anything outside the alphabet ends the data
        group = (group << 6) | static_cast<unsigned>(v);
        if (++filled == 4) {
            out.push_back(static_cast<unsigned char>(group >> 16));
            out.push_back(static_cast<unsigned char>(group >> 8));
            out.push_back(static_cast<unsigned char>(group));
            group = 0;
            filled = 0;
        }
    }
    // Two leftover characters carry 12 bits, whose top 8 form one byte; three carry 18 bits, whose
    // top 16 form two bytes. For "TQ", group is 19 << 6 | 16 = 1232, and 1232 >> 4 = 0x4D.
    if (filled == 2) {
        out.push_back(static_cast<unsigned char>(group >> 4));
    } else if (filled == 3) {
        out.push_back(static_cast<unsigned char>(group >> 10));
        out.push_back(static_cast<unsigned char>(group >> 2));
    }
}
