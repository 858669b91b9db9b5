#pragma once

#include <chrono>
#include <thread>

namespace marlo::test {

// Whether `condition` holds within `ms`, looked at every 5 ms.
template <typename Condition>
bool Within(int ms, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace marlo::test
