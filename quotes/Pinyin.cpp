/*
 * Turns two-byte-encoded text into space-separated pinyin syllables and their initials. Each byte
 * pair becomes a signed code that indexes a map built once from the syllable table, and
 * single-byte characters pass through as themselves. The handing functions copy the result into a
 * new array that the caller frees with delete[].
 */
#include "quotes/Pinyin.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "quotes/PinyinTable.h"

namespace {

// Every code of the first level mapped to its syllable, built on first use.
const std::vector<const char*>& SyllableMap()
{
    static const std::vector<const char*> map = [] {
        std::vector<const char*> m(PINYIN_LAST_CODE - PINYIN_FIRST_CODE + 1, nullptr);
        int next = 0;
        for (int code = PINYIN_FIRST_CODE; code <= PINYIN_LAST_CODE; ++code) {
            // The table must ascend by Code: each code takes the last syllable starting at or
            // below it, and codes before the second start take the first syllable.
            while (next + 1 < PINYIN_SYLLABLE_COUNT && kPinyinSyllables[next + 1].Code <= code)
                ++next;
            m[static_cast<std::size_t>(code - PINYIN_FIRST_CODE)] = kPinyinSyllables[next].Text;
        }
        return m;
    }();
    return map;
}

std::string Convert(const char* text)
{
    std::string out;
    if (!text)
        return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            out += static_cast<char>(bytes[i]);
            out += ' ';
            ++i;
            continue;
        }
        // A lead byte at the very end has no second byte: it reads as 0.
        const int second = i + 1 < length ? bytes[i + 1] : 0;
        // The pair is read as a signed 16-bit number: bytes 0xB0 0xA1 give 45056 + 161 - 65536 =
        // -20319.
        const int code = bytes[i] * 256 + second - 65536;
        if (code > PINYIN_LAST_CODE) {
            out += "zuo ";
        } else if (code < PINYIN_FIRST_CODE) {
            // Such a pair adds no text, so it leaves no syllable and no initial.
            std::printf("The ascii string at(%d) is valid data(may be not a Chinese...), convert function will break "
                        "the two character's translation!\n",
                        static_cast<int>(i));
        } else {
            out += SyllableMap()[static_cast<std::size_t>(code - PINYIN_FIRST_CODE)];
            out += ' ';
        }
        i += i + 1 < length ? 2 : 1;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

std::string Initials(const std::string& pinyin)
{
    std::string out;
    bool atStart = true;
    for (char c : pinyin) {
        if (c == ' ') {
            atStart = true;
            continue;
        }
        // Takes the first character after each space, so "zhong guo" gives "zg"; an ASCII
        // character, being a word of its own, is kept.
        if (atStart)
            out += c;
        atStart = false;
    }
    return out;
}

int Hand(const std::string& text, char** out)
{
    // A null out only reports the length, which does not count the terminator.
    if (out) {
        *out = new char[text.size() + 1];
        std::memcpy(*out, text.c_str(), text.size() + 1);
    }
    return static_cast<int>(text.size());
}

}  // namespace

std::string PinyinText(const char* text)
{
    return Convert(text);
}

std::string PinyinInitialsText(const char* text)
{
    return Initials(Convert(text));
}

int PinyinOf(const char* text, char** out)
{
    return Hand(Convert(text), out);
}

int PinyinInitials(const char* text, char** out)
{
    return Hand(PinyinInitialsText(text), out);
}
