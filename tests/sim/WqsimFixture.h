// Starts wqsim on free ports as a child process and stops it again, for the
// tests of wqsim itself and for the client's integration tests. It includes no
// product header, so both sides can use it.
//
//   WqsimProcess sim;
//   ASSERT_TRUE(sim.Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
//   sim.Ports().web ...
//   WriteIniFile(dir + "/config/login.ini", {{"IP", {{"webip", sim.WebAddress()}}}});
//
// The binary is $WQSIM_BIN when set, else bin/wqsim beside the folder of the
// running test program (build/tests/x -> build/bin/wqsim).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct WqsimPorts {
    int web = 0;
    int quote = 0;
    int store = 0;
    int time = 0;
};

inline std::string WqsimBinary() {
    if (const char* env = std::getenv("WQSIM_BIN")) return env;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "bin" / "wqsim").string();
}

// Reads the number after "name": in the ports line; 0 when missing.
inline int WqsimPortOf(const std::string& line, const std::string& name) {
    const size_t at = line.find("\"" + name + "\":");
    return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + name.size() + 3);
}

class WqsimProcess {
public:
    WqsimProcess() = default;
    WqsimProcess(const WqsimProcess&) = delete;
    WqsimProcess& operator=(const WqsimProcess&) = delete;
    ~WqsimProcess() { Stop(); }

    // Starts "wqsim --free-ports" plus the given options and waits for its
    // ports line, which it prints once it listens (or closes its output when
    // it fails): timeoutMs only guards against a hung start on a busy machine.
    // False when it did not come up.
    bool Start(const std::vector<std::string>& options = {}, int timeoutMs = 120000) {
        Stop();
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        const std::string binary = WqsimBinary();
        std::vector<std::string> args = {binary, "--free-ports"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            // The simulator must not outlive a test that crashed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], STDOUT_FILENO);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = out[0];
        line_ = ReadLine(timeoutMs);
        ports_ = {WqsimPortOf(line_, "web"), WqsimPortOf(line_, "quote"), WqsimPortOf(line_, "store"),
                  WqsimPortOf(line_, "time")};
        if (ports_.web > 0 && ports_.quote > 0 && ports_.store > 0 && ports_.time > 0) return true;
        Stop();
        return false;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 300 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = -1;
        }
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
    }

    bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0; }
    const WqsimPorts& Ports() const { return ports_; }
    const std::string& PortsLine() const { return line_; }
    // "127.0.0.1:port" of the web service: the value of [IP] webip in login.ini.
    std::string WebAddress() const { return "127.0.0.1:" + std::to_string(ports_.web); }
    std::string StoreEndpoint() const { return "127.0.0.1:" + std::to_string(ports_.store); }
    std::string TimeUrl() const { return "http://127.0.0.1:" + std::to_string(ports_.time) + "/"; }

private:
    std::string ReadLine(int timeoutMs) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd pfd{stdout_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (poll(&pfd, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0) continue;
            char c;
            if (read(stdout_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string line_;
    WqsimPorts ports_;
};

// Writes an INI file of sections and key/value pairs (UTF-8 as given), creating
// the folders on the way; an existing file is replaced.
inline bool WriteIniFile(const std::string& path,
                         const std::map<std::string, std::map<std::string, std::string>>& sections) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& [section, keys] : sections) {
        out << "[" << section << "]\r\n";
        for (const auto& [key, value] : keys) out << key << "=" << value << "\r\n";
    }
    return static_cast<bool>(out);
}
