#include "hid/SupportedDeviceFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace marlo::hid {
namespace {

constexpr size_t kReceiverCommand = 2;
constexpr size_t kReceiverEvents = 3;

TEST(SupportedDeviceFileTest, AnEntryGivesItsRowAnIdentityAndTheRestOfTheRowStays) {
    std::vector<std::string> notices;
    const auto table = SupportedDeviceFile::Apply(BuiltInSupportedDevices(), R"({"Devices": [
        {"Product": "keyboard-receiver", "Role": "command", "VendorId": "320F",
         "ProductId": "5088", "Interface": 1, "Collection": 4}]})",
                                                  notices);
    EXPECT_TRUE(notices.empty());
    const SupportedDeviceRecord& row = table[kReceiverCommand];
    EXPECT_EQ(row.vendorId, 0x320F);
    EXPECT_EQ(row.productId, 0x5088);
    EXPECT_EQ(row.usagePage, 0xFF1C) << "not given: kept";
    EXPECT_EQ(row.productCode, kProductKeyboardReceiver);
    EXPECT_EQ(row.partnerIndex, BuiltInSupportedDevices()[kReceiverCommand].partnerIndex);
    EXPECT_EQ(table[kReceiverEvents].vendorId, 0) << "a row no entry names keeps its identity";
}

// Whatever a file gets wrong is left out and said; the rest of it still counts.
TEST(SupportedDeviceFileTest, WhatDoesNotHoldIsLeftOutAndSaid) {
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"", "not a JSON object"},
        {R"({"Devices": {}})", "not a JSON object"},
        {R"({"Devices": [7]})", "not an object"},
        {R"({"Devices": [{"Product": "toaster", "Role": "command"}]})", "no row is"},
        {R"({"Devices": [{"Product": "mouse", "Role": "command", "VendorId": "32g0",
             "ProductId": "1", "Interface": 1, "Collection": 4}]})",
         "needs VendorId"},
        {R"({"Devices": [{"Product": "mouse", "Role": "command", "VendorId": "12345",
             "ProductId": "1", "Interface": 1, "Collection": 4}]})",
         "needs VendorId"},
        {R"({"Devices": [{"Product": "mouse", "Role": "command", "VendorId": "1",
             "ProductId": "1", "Interface": 300, "Collection": 4}]})",
         "needs VendorId"},
        {R"({"Devices": [{"Product": "mouse", "Role": "command", "VendorId": "1",
             "ProductId": "1", "Interface": 1, "Collection": 4, "Usage": -1}]})",
         "needs VendorId"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> notices;
        const auto table = SupportedDeviceFile::Apply(BuiltInSupportedDevices(), c.text, notices);
        ASSERT_EQ(notices.size(), 1u) << c.text;
        EXPECT_NE(notices[0].find(c.said), std::string::npos) << notices[0];
        EXPECT_EQ(table[4].vendorId, 0) << c.text;
    }
    std::vector<std::string> notices;
    const std::string big = R"({"Devices": [)" + std::string(70 * 1024, ' ') + "]}";
    SupportedDeviceFile::Apply(BuiltInSupportedDevices(), big, notices);
    EXPECT_EQ(notices, std::vector<std::string>{"larger than 64 KiB: left out"});
}

TEST(SupportedDeviceFileTest, ThePersonsFileWinsOverTheFactoryData) {
    test::TempDir dir;
    const auto entry = [](const char* product) {
        return std::string(
                   R"({"Devices": [{"Product": "mousepad", "Role": "command", "VendorId": "1", "ProductId": ")") +
               product + R"(", "Interface": 2, "Collection": 0}]})";
    };
    std::ofstream(dir / "factory.json") << entry("aaaa");
    std::ofstream(dir / "user.json") << entry("bbbb");
    std::vector<std::string> notices;
    auto table = SupportedDeviceFile::Load(dir / "factory.json", dir / "user.json", notices);
    EXPECT_EQ(table[8].productId, 0xBBBB);
    EXPECT_TRUE(notices.empty());
    table = SupportedDeviceFile::Load(dir / "factory.json", dir / "missing.json", notices);
    EXPECT_EQ(table[8].productId, 0xAAAA) << "no file of the person's: the factory's";
    std::ofstream(dir / "user.json") << "{";
    table = SupportedDeviceFile::Load(dir / "factory.json", dir / "user.json", notices);
    EXPECT_EQ(table[8].productId, 0xAAAA) << "a broken file of the person's changes nothing";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind((dir / "user.json").string(), 0), 0u) << "names the file";
}

}  // namespace
}  // namespace marlo::hid
