#include "devices/ModeNames.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <map>

#include "platform/Paths.h"

namespace marlo::devices {

namespace {

std::string Typed(std::string_view shown) {
    std::string name;
    for (const char c : shown) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    while (!name.empty() && name.back() == '-') {
        name.pop_back();
    }
    return name;
}

// The English texts by their identifiers (none when the file cannot be read).
std::map<std::string, std::string, std::less<>> EnglishTexts() {
    std::map<std::string, std::string, std::less<>> texts;
    pugi::xml_document document;
    const auto file = platform::Paths::ResourceDir() / "skin" / "lang" / "lang_en_US.xml";
    if (!document.load_file(file.c_str())) {
        return texts;
    }
    for (const pugi::xml_node text : document.child("Language").children("Text")) {
        texts.emplace(text.attribute("id").as_string(), text.child_value());
    }
    return texts;
}

}  // namespace

ModeNames::ModeNames(const std::vector<DeviceMode>& modes) {
    const auto texts = EnglishTexts();
    for (size_t i = 0; i < modes.size(); ++i) {
        const auto shown = texts.find(modes[i].name);
        std::string name = shown != texts.end() ? Typed(shown->second) : std::string();
        names_.push_back(name.empty() ? "mode-" + std::to_string(i) : name);
    }
}

std::optional<size_t> ModeNames::Find(std::string_view typed) const {
    size_t number = 0;
    const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    if (!typed.empty() && ec == std::errc() && end == typed.data() + typed.size()) {
        return number < names_.size() ? std::optional<size_t>(number) : std::nullopt;
    }
    const std::string wanted = Typed(typed);
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace marlo::devices
