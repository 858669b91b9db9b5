#include "hid/SupportedDeviceFile.h"

#include <json/json.h>

#include <charconv>
#include <fstream>
#include <optional>

#include "platform/JsonDocument.h"

namespace marlo::hid {

namespace {

constexpr std::pair<uint16_t, const char*> kProducts[] = {
    {kProductKeyboard, "keyboard"}, {kProductKeyboardReceiver, "keyboard-receiver"},
    {kProductMouse, "mouse"},       {kProductMouseReceiver, "mouse-receiver"},
    {kProductMousePad, "mousepad"}, {kProductHeadset, "headset"},
};

// A 1-4 digit hexadecimal text ("320f"), or a whole number 0-65535.
std::optional<uint16_t> Hex16(const Json::Value& value) {
    if (value.isString()) {
        const std::string text = value.asString();
        uint16_t number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number, 16);
        if (text.empty() || text.size() > 4 || ec != std::errc() ||
            end != text.data() + text.size()) {
            return std::nullopt;
        }
        return number;
    }
    if (value.isIntegral() && value.asLargestInt() >= 0 && value.asLargestInt() <= 0xFFFF) {
        return static_cast<uint16_t>(value.asLargestInt());
    }
    return std::nullopt;
}

std::optional<uint16_t> Small(const Json::Value& value) {
    if (value.isIntegral() && value.asLargestInt() >= 0 && value.asLargestInt() <= 255) {
        return static_cast<uint16_t>(value.asLargestInt());
    }
    return std::nullopt;
}

// The entry applied to its row; an empty text, or what does not hold.
std::string ApplyEntry(SupportedDeviceFile::Table& table, const Json::Value& entry) {
    if (!entry.isObject()) {
        return "an entry is not an object";
    }
    const Json::Value& product = entry["Product"];
    const Json::Value& role = entry["Role"];
    if (!product.isString() || !role.isString()) {
        return "an entry names no Product and Role";
    }
    SupportedDeviceRecord* row = nullptr;
    for (SupportedDeviceRecord& r : table) {
        if (SupportedDeviceFile::ProductName(r.productCode) == product.asString() &&
            SupportedDeviceFile::RoleName(r.collectionRole) == role.asString()) {
            row = &r;
        }
    }
    if (row == nullptr) {
        return "no row is the " + product.asString() + "'s " + role.asString() + " (products: " +
               "keyboard, keyboard-receiver, mouse, mouse-receiver, mousepad, headset; roles: "
               "command, events)";
    }
    const auto vendor = Hex16(entry["VendorId"]);
    const auto productId = Hex16(entry["ProductId"]);
    const auto interfaceNumber = Small(entry["Interface"]);
    const auto collection = Small(entry["Collection"]);
    const auto page = entry.isMember("UsagePage") ? Hex16(entry["UsagePage"]) : row->usagePage;
    const auto usage = entry.isMember("Usage") ? Hex16(entry["Usage"]) : row->usage;
    if (!vendor || !productId || !interfaceNumber || !collection || !page || !usage) {
        return "the " + product.asString() + "'s " + role.asString() +
               " entry needs VendorId and ProductId (hexadecimal, \"320f\"), Interface and "
               "Collection (0-255); UsagePage and Usage are hexadecimal when given";
    }
    row->vendorId = *vendor;
    row->productId = *productId;
    row->interfaceNumber = *interfaceNumber;
    row->collectionNumber = *collection;
    row->usagePage = *page;
    row->usage = *usage;
    return {};
}

}  // namespace

std::string SupportedDeviceFile::ProductName(uint16_t productCode) {
    for (const auto& [code, name] : kProducts) {
        if (code == productCode) {
            return name;
        }
    }
    return "product-" + std::to_string(productCode);
}

std::string SupportedDeviceFile::RoleName(uint16_t role) {
    return role == kRoleCommand ? "command"
           : role == kRoleEvent ? "events"
                                : "role-" + std::to_string(role);
}

SupportedDeviceFile::Table SupportedDeviceFile::Apply(Table table, std::string_view text,
                                                      std::vector<std::string>& notices) {
    if (text.size() > kMaxBytes) {
        notices.push_back("larger than 64 KiB: left out");
        return table;
    }
    const Json::Value document = platform::JsonDocument::Parse(text);
    if (!document.isObject() || !document["Devices"].isArray()) {
        notices.push_back("not a JSON object with a \"Devices\" list: left out");
        return table;
    }
    const Json::Value& entries = document["Devices"];
    if (entries.size() > kMaxEntries) {
        notices.push_back("more than 64 entries: left out");
        return table;
    }
    for (const Json::Value& entry : entries) {
        if (std::string problem = ApplyEntry(table, entry); !problem.empty()) {
            notices.push_back(std::move(problem));
        }
    }
    return table;
}

SupportedDeviceFile::Table SupportedDeviceFile::Load(const std::filesystem::path& factoryFile,
                                                     const std::filesystem::path& userFile,
                                                     std::vector<std::string>& notices) {
    Table table = BuiltInSupportedDevices();
    for (const std::filesystem::path& file : {factoryFile, userFile}) {
        std::error_code error;
        if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::string text(kMaxBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        std::vector<std::string> found;
        table = Apply(table, text, found);
        for (const std::string& notice : found) {
            notices.push_back(file.string() + ": " + notice);
        }
    }
    return table;
}

}  // namespace marlo::hid
