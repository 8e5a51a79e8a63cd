// The start codes of the pinyin syllables of GB 2312's first level.
#pragma once

struct PinyinSyllable {
    int Code;
    const char* Text;
};

constexpr int PINYIN_SYLLABLE_COUNT = 396;
constexpr int PINYIN_FIRST_CODE = -20319;
constexpr int PINYIN_LAST_CODE = -10254;

// Ascending by code.
extern const PinyinSyllable kPinyinSyllables[PINYIN_SYLLABLE_COUNT];
