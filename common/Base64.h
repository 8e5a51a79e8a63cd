// Standard base64 with the '=' padding, no line breaks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

std::string Base64Encode(const unsigned char* data, std::size_t length);

// Appends the decoded bytes to out. Decoding ends at the first '=' or at the
// first character outside the alphabet; malformed input is not an error.
void Base64Decode(const std::string& text, std::vector<unsigned char>& out);
