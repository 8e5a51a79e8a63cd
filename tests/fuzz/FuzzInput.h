// Helpers of the fuzz targets: a private program folder per process, files
// filled with the input, and inputs cut into parts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fuzzinput {

// "/tmp/wqfuzz.<pid>", made once; WQ_PROGRAM_DIR points at it.
inline const std::string& ProgramDir()
{
    static const std::string dir = [] {
        std::string d = "/tmp/wqfuzz." + std::to_string(getpid());
        mkdir(d.c_str(), 0700);
        mkdir((d + "/config").c_str(), 0700);
        mkdir((d + "/user").c_str(), 0700);
        setenv("WQ_PROGRAM_DIR", d.c_str(), 1);
        return d;
    }();
    return dir;
}

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The input cut at every byte 0x01.
inline std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    return parts;
}

}  // namespace fuzzinput
