#include "online/UpdateItem.h"

#include <cstdio>
#include <string>

#include "hid/SupportedDevices.h"
#include "platform/ProgramVersion.h"

namespace marlo::online {

std::string UpdateItem::LocalVersionText() const {
    char text[24];
    if (IsHexadecimal()) {
        std::snprintf(text, sizeof text, "V%04x", static_cast<unsigned>(version));
    } else {
        std::snprintf(text, sizeof text, "V%d", version);
    }
    return text;
}

std::string UpdateItem::PersonsName() const {
    if (IsProgram()) {
        return "Marlo Gear";
    }
    if (name2 == "KB") {
        return "keyboard";
    }
    if (name2 == "MS") {
        return "mouse";
    }
    return brand + " " + model;
}

std::string UpdateItem::PersonsVersion(const std::string& shortText) const {
    const std::string digits =
        !shortText.empty() && shortText.front() == 'V' ? shortText.substr(1) : shortText;
    if (!IsHexadecimal() || digits.size() != 4 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return digits;
    }
    const auto value = static_cast<unsigned>(std::stoul(digits, nullptr, 16)) & 0xFFFFu;
    char text[24];
    std::snprintf(text, sizeof text, "%x.%02x", value >> 8, value & 0xFFu);
    return text;
}

std::string UpdateItem::PersonsLocalVersion() const {
    return IsProgram() ? platform::ProgramVersion() : PersonsVersion(LocalVersionText());
}

std::string UpdateItem::ApplicationKey() const {
    if (version == 0) {
        return "NULL";
    }
    return brand + "_" + std::to_string(number1) + "_" + model + "_" + name1 + "_" +
           std::to_string(number2);
}

std::vector<uint8_t> UpdateItem::RequestBody() const {
    char number[16];
    if (IsHexadecimal()) {
        std::snprintf(number, sizeof number, "%x", static_cast<unsigned>(version));
    } else {
        std::snprintf(number, sizeof number, "%d", version);
    }
    const std::string text = "app_key=" + ApplicationKey() + "&version=" + number;
    std::vector<uint8_t> body(text.begin(), text.end());
    body.push_back(0);  // the service reads the body as a C string
    return body;
}

int32_t ProgramVersionNumber(const std::string& versionText) {
    int64_t value = 0;
    for (const char c : versionText) {
        if (c == '.') {
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) {
            return 0;
        }
    }
    return static_cast<int32_t>(value);
}

std::vector<UpdateItem> BuildUpdateItems(std::span<const uint16_t> deviceVersions,
                                         int32_t programVersion) {
    std::vector<UpdateItem> items;
    const auto& table = hid::ProductFamilies();
    for (size_t k = 0; k < table.size(); ++k) {
        const hid::ProductFamilyRecord& row = table[k];
        UpdateItem item{row.number1, row.number2, 0,         row.brand,
                        row.model,   row.name1,   row.name2, row.version};
        if (item.IsProgram()) {
            item.version = programVersion;
        } else if (k < deviceVersions.size()) {
            item.version = deviceVersions[k];
        }
        if (item.version != 0) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

}  // namespace marlo::online
