#pragma once

#include <QTranslator>

#include <string>

namespace marlo::ui {

// The language of Qt's own texts: standard buttons, the file dialog, the menus of text fields.
// They come from the system's Qt translations (qtbase_<language>.qm); a language without
// them, or English, leaves Qt's English texts.
class QtLanguage {
  public:
    QtLanguage() = default;
    ~QtLanguage();
    QtLanguage(const QtLanguage&) = delete;
    QtLanguage& operator=(const QtLanguage&) = delete;

    // `locale` as the program names its languages ("de_DE", "pt_BR", "zh_TW"). True when Qt's
    // texts are now in that language.
    bool Set(const std::string& locale);

  private:
    QTranslator translator_;
    bool installed_ = false;
};

}  // namespace marlo::ui
