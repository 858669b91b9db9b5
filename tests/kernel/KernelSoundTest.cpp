// The headset's mixer code on a real ALSA card: snd-dummy's card, chosen as the headset's
// through the test setting, since it has no USB id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "chip/AlsaChipMixer.h"
#include "chip/ChipSession.h"
#include "chip/ConfLib.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace marlo {
namespace {

TEST(KernelSoundTest, TheMicrophoneVolumeAndMuteReachTheCardsMixer) {
    ASSERT_TRUE(std::filesystem::exists("/proc/asound/card0/id"))
        << "no sound card: these tests run under a booted kernel with snd-dummy";
    test::ScopedEnv card(chip::ChipSession::kCardSetting, "Dummy");
    test::TempDir store;
    chip::ChipSession session;
    session.SetPaths("/", store.path());
    ASSERT_EQ(session.Init(), 0);
    session.CreateDeviceList();
    ASSERT_EQ(session.DeviceCount(kConfCapture), 1);
    const auto microphone = session.DeviceAt(1);
    ASSERT_TRUE(microphone);

    std::string text;
    ASSERT_EQ(session.Property(*microphone, "GetMaxVol", text, 0, false), 0);
    const double maxDb = std::stod(text);
    ASSERT_EQ(session.Property(*microphone, "GetMinVol", text, 0, false), 0);
    EXPECT_LT(std::stod(text), maxDb) << "the card's real range";

    // Written through the session, read back through a mixer handle of its own.
    for (const char* level : {"0.25", "0.75"}) {
        text = level;
        ASSERT_EQ(session.Property(*microphone, "VolumeScalarControl", text, 0, true), 0);
        chip::AlsaChipMixer other(static_cast<int>(microphone->card));
        ASSERT_TRUE(other.opened());
        const auto read = other.Level(chip::IChipMixer::Control::kMicrophone);
        ASSERT_TRUE(read);
        EXPECT_NEAR(*read, std::stod(level), 0.02);
    }
    for (const char* muted : {"1", "0"}) {
        text = muted;
        ASSERT_EQ(session.Property(*microphone, "MuteControl", text, 0, true), 0) << muted;
        chip::AlsaChipMixer other(static_cast<int>(microphone->card));
        EXPECT_EQ(other.Muted(chip::IChipMixer::Control::kMicrophone), std::string(muted) == "1");
    }
}

}  // namespace
}  // namespace marlo
