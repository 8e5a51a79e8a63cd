// Small PNG pictures: the users' avatars.
#pragma once

#include <cstdint>
#include <string>

namespace wqsim {

class PngWriter {
public:
    // A round badge on a transparent square, coloured after the seed.
    static std::string Avatar(uint64_t seed, int size = 64);
};

}  // namespace wqsim
