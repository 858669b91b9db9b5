#include "KeyCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace marlo::app {
namespace {

using Outcome = KeyCapture::Outcome;

// The keys going down (+) and up (-), and what the capture makes of the last.
TEST(KeyCaptureTest, OneCombinationIsTakenAndEscapeOrTabLeave) {
    constexpr uint32_t kCtrl = 0xA2, kShift = 0x10, kWin = 0x5B, kRightAlt = 0xA5, kA = 0x41,
                       kF5 = 0x74;
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, bool>> keys;
        Outcome outcome;
        uint16_t key;
        uint8_t modifiers;
    } cases[] = {
        {"a key", {{kA, true}}, Outcome::kKey, kA, 0},
        {"Ctrl+F5", {{kCtrl, true}, {kF5, true}}, Outcome::kKey, kF5, 0x01},
        {"Ctrl+Shift+Win+A",
         {{kCtrl, true}, {kShift, true}, {kWin, true}, {kA, true}},
         Outcome::kKey,
         kA,
         0x0B},
        {"right Alt+A", {{kRightAlt, true}, {kA, true}}, Outcome::kKey, kA, 0x40},
        {"Shift let go alone while Ctrl is held",
         {{kCtrl, true}, {kShift, true}, {kShift, false}},
         Outcome::kKey,
         kShift,
         0x01},
        {"Ctrl let go, Shift then A",
         {{kCtrl, true}, {kShift, true}, {kCtrl, false}, {kA, true}},
         Outcome::kKey,
         kA,
         0x02},
        {"a modifier held waits", {{kShift, true}}, Outcome::kWaiting, 0, 0},
        {"a modifier let go alone is itself",
         {{kWin, true}, {kWin, false}},
         Outcome::kKey,
         kWin,
         0},
        {"a modifier let go before the key",
         {{kCtrl, true}, {kCtrl, false}},
         Outcome::kKey,
         kCtrl,
         0},
        {"a key going up waits", {{kA, false}}, Outcome::kWaiting, 0, 0},
        {"Escape cancels", {{kCtrl, true}, {0x1B, true}}, Outcome::kCancelled, 0, 0},
        {"Tab leaves", {{0x09, true}}, Outcome::kLeft, 0, 0},
    };
    for (const auto& c : cases) {
        KeyCapture capture;
        KeyCapture::Result result;
        for (const auto& [key, down] : c.keys) {
            result = capture.Take(key, down);
        }
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.key, c.key) << c.what;
        EXPECT_EQ(result.modifiers, c.modifiers) << c.what;
    }
    // After a combination the next starts afresh: no modifier is left over.
    KeyCapture capture;
    capture.Take(kCtrl, true);
    capture.Take(kA, true);
    EXPECT_EQ(capture.Take(kF5, true).modifiers, 0);
}

}  // namespace
}  // namespace marlo::app
