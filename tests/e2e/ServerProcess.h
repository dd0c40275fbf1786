#pragma once
// The loopback game server run as its own process for the end-to-end
// tests (hogpile-test-server): started with its script words on a free
// port, read from its first line, stopped (SIGTERM) at the end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessRun.h"

extern char** environ;

namespace e2e {

inline const std::string kServer = std::string(HOGPILE_BINARY_DIR) + "/tests/server/hogpile-test-server";

// The server process over the test's folder: started with its script
// words, its port read from its first line, stopped (SIGTERM) at the end;
// its log is what it printed.
class ServerProcess {
public:
    ServerProcess(const fs::path& dir, const std::vector<std::string>& args) : out_(dir / "server.txt") {
        std::vector<std::string> words = {kServer, "--port", "0"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (posix_spawn(&pid_, kServer.c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        const std::string mark = "listening on 127.0.0.1:";
        for (int i = 0; i < 500 && pid_ > 0 && port_ == 0; ++i) {
            const std::string text = slurp(out_);
            if (const auto at = text.find(mark); at != std::string::npos) port_ = std::atoi(text.c_str() + at + mark.size());
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ServerProcess() { stop(); }
    int port() const { return port_; }
    // Stops the server (once) and gives everything it printed.
    std::string stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return slurp(out_);
    }

private:
    fs::path out_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace e2e
