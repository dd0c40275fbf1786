#pragma once
// Runs a shell command for a test of a command-line tool: its exit code
// (-1 when it did not exit normally) and everything it printed, stderr
// included.
#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace testsupport {

inline int runCommand(const std::string& cmd, std::string* output) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
