#include "ui/qt/SkinMetrics.h"

#include <charconv>
#include <string>
#include <vector>

#include "ui/ControlUI.h"
#include "ui/PaintManagerUI.h"

namespace marlo::ui {

namespace {

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int n = 0;
        const auto [next, ec] = std::from_chars(p, end, n);
        if (ec == std::errc()) {
            numbers.push_back(n);
            p = next;
        } else {
            ++p;
        }
    }
    return numbers;
}

}  // namespace

int SkinMetrics::Number(const CControlUI& control, const char* name) {
    const auto value = control.GetAttribute(name);
    const auto numbers = value ? Numbers(*value) : std::vector<int>();
    return numbers.empty() ? -1 : numbers.front();
}

int SkinMetrics::Size(const CControlUI& control, const char* name) const {
    const int n = Number(control, name);
    return n >= 0 ? manager_.Scale(n) : -1;
}

std::optional<QMargins> SkinMetrics::Padding(const CControlUI& control) const {
    const auto padding = control.GetAttribute("padding");
    if (!padding) {
        return std::nullopt;
    }
    const auto p = Numbers(*padding);
    if (p.size() != 4) {
        return std::nullopt;
    }
    return QMargins(manager_.Scale(p[0]), manager_.Scale(p[1]), manager_.Scale(p[2]),
                    manager_.Scale(p[3]));
}

std::optional<int> SkinMetrics::ChildGap(const CControlUI& control) const {
    const int gap = Number(control, "childpadding");
    return gap >= 0 ? std::optional<int>(manager_.Scale(gap)) : std::nullopt;
}

std::optional<QFont> SkinMetrics::Font(const CControlUI& control) const {
    const int id = Number(control, "font");
    const FontInfo* font = id >= 0 ? manager_.GetFont(id) : &manager_.GetDefaultFont();
    if (font == nullptr) {
        return std::nullopt;
    }
    QFont f(QString::fromStdString(font->face));
    f.setPixelSize(manager_.Scale(font->size));
    f.setBold(font->bold);
    f.setUnderline(font->underline);
    f.setItalic(font->italic);
    return f;
}

}  // namespace marlo::ui
