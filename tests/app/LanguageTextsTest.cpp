#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/JsonDocument.h"

namespace marlo::app {
namespace {

namespace fs = std::filesystem;
const fs::path kData = MARLO_DATA_DIR;
const fs::path kSources = MARLO_SOURCE_DIR;

std::map<std::string, std::string> TextsOf(const fs::path& languageFile) {
    pugi::xml_document doc;
    std::map<std::string, std::string> texts;
    if (doc.load_file(languageFile.c_str())) {
        for (const auto& text : doc.child("Language").children("Text")) {
            texts.emplace(text.attribute("id").as_string(), text.text().as_string());
        }
    }
    return texts;
}

std::set<std::string> IdsOf(const fs::path& languageFile) {
    pugi::xml_document doc;
    std::set<std::string> ids;
    if (doc.load_file(languageFile.c_str())) {
        for (const auto& text : doc.child("Language").children("Text")) {
            ids.insert(text.attribute("id").as_string());
        }
    }
    return ids;
}

// Every text identifier the program shows: the skin's resource texts and tooltips, the
// language names, and the identifiers the code sets.
std::map<std::string, std::string> UsedIds() {
    std::map<std::string, std::string> used;  // id -> where it is used
    for (const auto& entry : fs::recursive_directory_iterator(kData / "skin" / "xml")) {
        pugi::xml_document doc;
        if (entry.path().extension() != ".xml" || !doc.load_file(entry.path().c_str())) {
            continue;
        }
        for (const pugi::xpath_node& node : doc.select_nodes("//*")) {
            const pugi::xml_node e = node.node();
            const std::string where = entry.path().filename().string();
            if (e.attribute("resourcetext").as_bool() && *e.attribute("text").as_string()) {
                used.emplace(e.attribute("text").as_string(), where);
            }
            if (*e.attribute("tooltip").as_string()) {
                used.emplace(e.attribute("tooltip").as_string(), where);
            }
        }
    }
    // (The documents are held in locals: a range over a member of a temporary would dangle.)
    const Json::Value languages =
        platform::JsonDocument::Read(kData / "DefaultData" / "Language.config");
    for (const auto& language : languages["Language"]) {
        used.emplace(language["Language_text"].asString(), "Language.config");
    }
    // The lighting modes' names of every model.
    const Json::Value lighting =
        platform::JsonDocument::Read(kData / "DefaultData" / "default_light.json");
    for (const auto& model : lighting["Models"]) {
        for (const auto& mode : model["Modes"]) {
            used.emplace(mode["Name"].asString(), "default_light.json");
        }
    }
    // In code: the message box's texts, the update texts (control names look otherwise) and
    // the keys' names.
    const std::regex literal(
        R"re("(message_text_\d+|\w*(?:Update|Download)\w*Text|keyboard_key_[^"]+|wed_stop)")re");
    for (const char* folder : {"app", "src"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSources / folder)) {
            if (entry.path().extension() != ".cpp") {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end;
                 ++it) {
                used.emplace((*it)[1].str(), entry.path().filename().string());
            }
        }
    }
    return used;
}

TEST(LanguageTextsTest, EveryLanguageFileHasEveryTextTheProgramUses) {
    const auto used = UsedIds();
    ASSERT_TRUE(used.contains("message_ok") && used.contains("settings_title"))
        << "the skin was read";
    const std::set<std::string> english = IdsOf(kData / "skin" / "lang" / "lang_en_US.xml");
    std::string missing;
    for (const auto& entry : fs::directory_iterator(kData / "skin" / "lang")) {
        const std::set<std::string> ids = IdsOf(entry.path());
        for (const auto& [id, where] : used) {
            if (!ids.contains(id)) {
                missing += entry.path().filename().string() + ": " + id + " (" + where + ")\n";
            }
        }
        for (const std::string& id : english) {
            if (!ids.contains(id)) {
                missing += entry.path().filename().string() + ": " + id + " (lang_en_US.xml)\n";
            }
        }
    }
    EXPECT_EQ(missing, "") << "identifiers missing from language files";
}

// A text byte-equal to English is an untranslated one, unless the allow-list (test data, with a
// reason for each entry) says why this language writes it the same: keycaps, symbols, numbers,
// names, or a word the language shares. Every entry must excuse at least one text, so the list
// cannot grow stale.
TEST(LanguageTextsTest, EveryLanguageTranslatesEveryTextBeyondItsAllowList) {
    struct Entry {
        std::regex ids;
        std::set<std::string> languages;  // empty: every language
        std::string reason;
        bool used = false;
    };
    std::vector<Entry> allowed;
    const Json::Value list =
        platform::JsonDocument::Read(kSources / "tests" / "app" / "data" / "same_as_english.json");
    for (const auto& entry : list["entries"]) {
        Entry e{std::regex(entry["ids"].asString()), {}, entry["reason"].asString()};
        for (const auto& language : entry["languages"]) {
            e.languages.insert(language.asString());
        }
        ASSERT_FALSE(e.reason.empty()) << entry["ids"].asString() << " gives no reason";
        allowed.push_back(std::move(e));
    }
    ASSERT_GE(allowed.size(), 5U) << "the allow-list was read";

    const fs::path folder = kData / "skin" / "lang";
    const auto english = TextsOf(folder / "lang_en_US.xml");
    std::string untranslated;
    int languages = 0;
    for (const auto& file : fs::directory_iterator(folder)) {
        const std::string name = file.path().stem().string();  // lang_de_DE
        if (name == "lang_en_US") {
            continue;
        }
        ++languages;
        const std::string language = name.substr(5);
        for (const auto& [id, text] : TextsOf(file.path())) {
            const auto it = english.find(id);
            if (it == english.end() || it->second != text) {
                continue;
            }
            bool excused = false;
            for (Entry& e : allowed) {
                if ((e.languages.empty() || e.languages.contains(language)) &&
                    std::regex_match(id, e.ids)) {
                    e.used = excused = true;
                }
            }
            if (!excused) {
                untranslated += language + ": " + id + " \"" + text + "\"\n";
            }
        }
    }
    EXPECT_EQ(languages, 15);
    EXPECT_EQ(untranslated, "") << "texts left in English";
    for (const Entry& e : allowed) {
        EXPECT_TRUE(e.used) << "an allow-list entry excuses nothing: " << e.reason;
    }
}

}  // namespace
}  // namespace marlo::app
