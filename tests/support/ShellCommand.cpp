#include "support/ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace marlo::test {

ShellResult RunShell(const std::string& command, bool keepStderr) {
    ShellResult r;
    FILE* pipe = popen((command + (keepStderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        r.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace marlo::test
