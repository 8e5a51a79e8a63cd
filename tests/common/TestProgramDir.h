// Gives a test its own program folder through WQ_PROGRAM_DIR.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

class TestProgramDir {
public:
    TestProgramDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wqtest.XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, so it needs the writable
        // buffer that data() gives in C++17.
        m_path = mkdtemp(pattern.data());
        setenv("WQ_PROGRAM_DIR", m_path.c_str(), 1);
    }
    ~TestProgramDir()
    {
        // The environment variable is cleared before the folder is removed; the error_code form of
        // remove_all keeps the destructor from throwing.
        unsetenv("WQ_PROGRAM_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

    static std::string ReadFile(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string m_path;
};
