#pragma once

#include <string>

namespace marlo::test {

// What a shell command printed on stdout, and its exit status (-1 when a signal ended it).
struct ShellResult {
    int status = -1;
    std::string out;
};

// Runs `command` through /bin/sh; its stderr is dropped, or kept with stdout.
ShellResult RunShell(const std::string& command, bool keepStderr = false);

}  // namespace marlo::test
