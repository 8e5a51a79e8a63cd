// Pinyin of GB 2312 text, worked out from the order of the standard's first
// level; no outside service is asked.
#pragma once

#include <string>

// Each ASCII byte is kept and each Chinese character becomes its syllable,
// every piece followed by a blank, the last blank dropped ("IF指数" gives
// "I F zhi shu"). Characters after the first level read "zuo"; codes before
// it are skipped with a console message. *out is allocated with new[]; the
// caller frees it with delete[]. Returns the length of *out.
int PinyinOf(const char* text, char** out);
// The first letter of every piece PinyinOf gives, joined ("白银" gives "by").
// Returns the length; the caller frees *out with delete[].
int PinyinInitials(const char* text, char** out);

// The same as texts, for callers that keep no buffers.
std::string PinyinText(const char* text);
std::string PinyinInitialsText(const char* text);
