// Runs pelmar-cli as a child process for tests of the command line.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct RunResult {
    int code = -1;
    std::string out;  // stdout, with stderr appended when asked
};

// Runs `pelmar-cli ARGS` through the shell; ARGS must already be quoted.
inline RunResult runCli(const std::string& args, bool withStderr = false) {
    std::string cmd = std::string(PELMAR_CLI) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
