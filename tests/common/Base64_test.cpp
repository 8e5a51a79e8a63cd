#include "common/Base64.h"

#include <gtest/gtest.h>

namespace {

std::string Encode(const std::string& s)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

std::string Decode(const std::string& s)
{
    std::vector<unsigned char> out;
    Base64Decode(s, out);
    return std::string(out.begin(), out.end());
}

TEST(Base64, EncodeTable)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Encode(plain), encoded);
        EXPECT_EQ(Decode(encoded), plain);
    }
}

TEST(Base64, DecodeStopsAtFirstForeignCharacter)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v\nYmFy", "foo"},     // a line break ends the data
        {"Zm9v YmFy", "foo"},      // so does a blank
        {"Zm9=YmFy", "fo"},        // and the first padding sign
        {"Zm9vY", "foo"},          // one leftover character gives nothing
        {"Zm9vYm", "foob"},        // two give one byte
        {"Zm9vYmE", "fooba"},      // three give two
        {"*Zm9v", ""},
        {"Zm-9v", "f"},             // two characters before the stop give one byte
    };
    for (const auto& [encoded, plain] : cases)
        EXPECT_EQ(Decode(encoded), plain) << encoded;
}

TEST(Base64, DecodeAppendsToCallersVector)
{
    std::vector<unsigned char> out = {'x'};
    Base64Decode("Zm9v", out);
    EXPECT_EQ(std::string(out.begin(), out.end()), "xfoo");
}

TEST(Base64, RoundTripOfEveryByteValue)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_EQ(Decode(Encode(all.substr(n))), all.substr(n));
}

}  // namespace
