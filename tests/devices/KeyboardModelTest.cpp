// The keyboard's model as two programs share its profile: one (the window) keeps the model,
// the other (the command line) changes the file; nothing either changed is lost, however
// often the first saves afterwards, and the model says what it took from the file.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "devices/KeyboardDriver.h"
#include "support/TempDir.h"

namespace marlo::devices {
namespace {

constexpr uint32_t kStartCode = 0x200029;
constexpr uint32_t kOtherCode = 0x020304;
constexpr int kPosition = 65;

class KeyboardModelTest : public ::testing::Test {
  protected:
    DevicePlaces Places() const {
        const std::filesystem::path folder = dir_ / "keyboard";
        const std::filesystem::path factory = std::filesystem::path(MARLO_DATA_DIR) /
                                              "DefaultData" / "keyboard.Json";
        return {[folder] {
                    std::filesystem::create_directories(folder);
                    return folder;
                },
                [factory] { return factory; }, [folder] { return folder / "profile1.Json"; }};
    }
    test::TempDir dir_;
};

// What the other program changes, and what the window changes in between.
struct Case {
    const char* name;
    void (*other)(KeyboardDriver&);
    void (*window)(KeyboardDriver&);
    bool (*kept)(const KeyboardDriver&);
    uint32_t announced;
};

void SetKey(KeyboardDriver& d) { d.SetKeyAssignment(kPosition, kOtherCode); }
void SetRed(KeyboardDriver& d) {
    profiles::LightInfo light = d.lightInfo();
    light.red = 77;
    d.SetLightInfo(light);
}
void SetRepeat(KeyboardDriver& d) {
    profiles::KeyboardSystemStages stages = d.systemStages();
    stages.repeat = 123;
    d.SetSystemStages(stages);
}
void SetBlue(KeyboardDriver& d) {
    profiles::LightInfo light = d.lightInfo();
    light.blue = static_cast<uint8_t>(light.blue + 1);
    d.SetLightInfo(light);
}
void SetDelay(KeyboardDriver& d) {
    profiles::KeyboardSystemStages stages = d.systemStages();
    stages.repeatDelay = static_cast<uint16_t>((stages.repeatDelay + 1) % 4);
    d.SetSystemStages(stages);
}
void SetOtherKey(KeyboardDriver& d) { d.SetKeyAssignment(kPosition + 1, 0x200005); }

TEST_F(KeyboardModelTest, AnotherProgramsChangeSurvivesEverySaveThatFollows) {
    const Case cases[] = {
        {"keys", SetKey, SetBlue,
         [](const KeyboardDriver& d) { return d.KeyCodesAt(kPosition).assignment == kOtherCode; },
         kChangeKeys},
        {"lighting", SetRed, SetDelay,
         [](const KeyboardDriver& d) { return d.lightInfo().red == 77; }, kChangeLighting},
        {"settings", SetRepeat, SetOtherKey,
         [](const KeyboardDriver& d) { return d.systemStages().repeat == 123; }, kChangeSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_ / "keyboard");
        KeyboardDriver window(Places());
        ASSERT_EQ(window.LoadProfile(), 1);
        window.SetKeyAssignment(kPosition, kStartCode);
        window.SaveProfile();

        std::mutex heardLock;
        uint32_t heard = 0;
        const int token = window.changes().Listen([&](uint32_t changes) {
            std::lock_guard lock(heardLock);
            heard |= changes;
        });

        KeyboardDriver other(Places());
        ASSERT_EQ(other.LoadProfile(), 1);
        c.other(other);
        other.SaveProfile();

        // The window saves a change of its own twice; the other program's stays in the file
        // and in the window's model.
        for (int save = 0; save < 2; ++save) {
            c.window(window);
            window.SaveProfile();
            KeyboardDriver file(Places());
            ASSERT_EQ(file.LoadProfile(), 1);
            EXPECT_TRUE(c.kept(file)) << "after the window's save " << save + 1;
            EXPECT_TRUE(c.kept(window)) << "the window's model, after save " << save + 1;
        }
        window.changes().Forget(token);
        std::lock_guard lock(heardLock);
        EXPECT_NE(heard & c.announced, 0u) << "the window's views heard what the file brought";
    }
}

TEST_F(KeyboardModelTest, AChangeIsAnnouncedOnceAndNothingForAValueSetAgain) {
    KeyboardDriver driver(Places());
    ASSERT_EQ(driver.LoadProfile(), 1);
    std::vector<uint32_t> heard;
    const int token = driver.changes().Listen([&](uint32_t changes) { heard.push_back(changes); });
    SetRed(driver);
    SetRed(driver);  // the same value again
    driver.SetKeyAssignment(kPosition, kOtherCode);
    driver.changes().Forget(token);
    SetRepeat(driver);  // forgotten: not heard
    EXPECT_EQ(heard, (std::vector<uint32_t>{kChangeLighting, kChangeKeys}));
}

}  // namespace
}  // namespace marlo::devices
