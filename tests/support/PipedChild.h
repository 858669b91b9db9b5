#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace marlo::test {

// A child process whose stdin the test writes and whose stdout it reads line by line; its
// stderr is kept. Killed (and waited for) when the object goes, unless it ended before.
class PipedChild {
  public:
    // Runs `argv[0]` (a path) with `argv` and the test's environment plus `env` ("NAME=value").
    PipedChild(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    bool started() const { return pid_ > 0; }
    // One line to its stdin (a newline added).
    bool Send(const std::string& line);
    // Its next line of stdout within `ms`; empty when none came (or it closed).
    std::string ReadLine(int ms);
    // Whether a line equal to `line` arrives within `ms` (earlier lines are passed over).
    bool WaitForLine(const std::string& line, int ms);
    void Signal(int sig);
    // Its exit status within `ms` (128 + the signal when one ended it); -1 when it did not end.
    int Wait(int ms);
    // What it wrote to stderr so far.
    const std::string& Stderr();

  private:
    void Drain(int ms);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
    std::string stdout_;
    std::string stderr_;
};

}  // namespace marlo::test
