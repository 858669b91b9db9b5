#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hid/SupportedDevices.h"

namespace marlo::hid {

// The supported-device table as data: "SupportedDevices.json" in the factory data, and an
// optional one of the same form in the user's config folder, which wins. Each entry gives a
// row its device's identity; rows are named by product and role, the rest of a row (its
// partner, its place) stays the program's:
//
//   {"Devices": [{"Product": "keyboard-receiver", "Role": "command",
//                 "VendorId": "320f", "ProductId": "5056", "Interface": 1, "Collection": 4,
//                 "UsagePage": "ff1c", "Usage": "0092"}]}
//
// Products: keyboard, keyboard-receiver, mouse, mouse-receiver, mousepad, headset; roles:
// command, events. IDs are 1 to 4 hexadecimal digits, interface and collection 0-255. Both
// files are outside input: an entry that does not hold is left out and said, and a row no
// entry names keeps its identity.
class SupportedDeviceFile {
  public:
    using Table = std::array<SupportedDeviceRecord, kSupportedDeviceCount>;
    static constexpr const char* kFileName = "SupportedDevices.json";
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr size_t kMaxEntries = 64;

    // `table` with the entries of `text` applied; what was left out, and why, in `notices`.
    static Table Apply(Table table, std::string_view text, std::vector<std::string>& notices);
    // The built-in rows, then the factory file, then the user's file (each when it exists).
    static Table Load(const std::filesystem::path& factoryFile,
                      const std::filesystem::path& userFile, std::vector<std::string>& notices);
    // The product and role names of a row, as the file writes them.
    static std::string ProductName(uint16_t productCode);
    static std::string RoleName(uint16_t role);
};

}  // namespace marlo::hid
