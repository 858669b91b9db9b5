// Every text of the program's windows fits its control in every language: the real skin and
// the language's own fonts, laid out by Qt offscreen, each page, view and window measured.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AboutWnd.h"
#include "ColorSelectWnd.h"
#include "LanguageSettings.h"
#include "MainWnd.h"
#include "MsgWnd.h"
#include "MusicWnd.h"
#include "SetWnd.h"
#include "SkinScreenFixture.h"
#include "pages/ZentrixUSBDevice.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "ui/ContainerUI.h"
#include "ui/TabLayoutUI.h"
#include "ui/WindowImplBase.h"
#include "ui/qt/QtWindow.h"
#include "ui/qt/SkinButton.h"

namespace {

using marlo::app::CDeviceList;

class TextFitTest : public marlo::test::SkinScreenFixture {
  protected:
    // Lets the loop and Qt lay out what changed.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            backend.loop().RunFor(20);
            QApplication::processEvents();
        }
    }

    // One line for each visible text of `window` that is wider or taller than the room its
    // control gives it, where the control neither wraps nor elides it by design.
    static void Measure(QWidget* window, const std::string& where,
                        std::vector<std::string>& found) {
        const auto report = [&](const QWidget* w, const QString& text, QSize needs, QSize has) {
            found.push_back(where + " " + w->objectName().toStdString() + " \"" +
                            text.toStdString() + "\" needs " + std::to_string(needs.width()) + "x" +
                            std::to_string(needs.height()) + ", has " +
                            std::to_string(has.width()) + "x" + std::to_string(has.height()));
        };
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0) {
                continue;
            }
            const QFontMetrics metrics(w->font());
            // A line's room across is its advance; up and down, its glyphs' ink (the font's
            // line height holds leading that may overlap the control's edge).
            const auto line = [&metrics](const QString& text) {
                return QSize(metrics.horizontalAdvance(text),
                             metrics.tightBoundingRect(text).height());
            };
            if (auto* button = dynamic_cast<marlo::ui::SkinButton*>(w)) {
                const QString text = button->text();
                const QSize needs = line(text);
                const QSize has = button->TextArea().size();
                if (!text.isEmpty() &&
                    (needs.width() > has.width() || needs.height() > has.height())) {
                    report(w, text, needs, has);
                }
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                const QString text = label->text();
                if (text.isEmpty()) {
                    continue;
                }
                const QSize has = label->contentsRect().size();
                // A wrapping label needs its height at its width; any other its whole line.
                const QSize needs = label->wordWrap()
                                        ? QSize(has.width(), label->heightForWidth(label->width()))
                                        : line(text);
                if (needs.width() > has.width() || needs.height() > has.height()) {
                    report(w, text, needs, has);
                }
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.frame = combo->hasFrame();
                const QSize has = combo->style()
                                      ->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo)
                                      .size();
                for (int i = 0; i < combo->count(); ++i) {
                    const QString text = combo->itemText(i);
                    const QSize needs = line(text);
                    if (needs.width() > has.width() || needs.height() > has.height()) {
                        report(w, text, needs, has);
                    }
                }
            }
        }
    }

    // The views of a tab beyond what it shows at first, each with a function that shows
    // (true) or hides it again (false).
    static std::vector<std::pair<std::string, std::function<void(bool)>>> Views(
        marlo::ui::CContainerUI& device, const std::string& tab) {
        std::vector<std::pair<std::string, std::function<void(bool)>>> views;
        const auto pages = [&](const char* name) {
            auto* layout = dynamic_cast<marlo::ui::CTabLayoutUI*>(device.FindSubControl(name));
            if (layout == nullptr) {
                return;
            }
            for (int i = 1; i < layout->GetCount(); ++i) {
                views.emplace_back(std::string(name) + "#" + std::to_string(i),
                                   [layout, i](bool on) { layout->SelectItem(on ? i : 0); });
            }
        };
        const auto hidden = [&](std::initializer_list<const char*> names) {
            std::vector<marlo::ui::CControlUI*> rows;
            std::string view;
            for (const char* name : names) {
                if (marlo::ui::CControlUI* row = device.FindSubControl(name)) {
                    rows.push_back(row);
                    view += std::string(view.empty() ? "" : "+") + name;
                }
            }
            if (!rows.empty()) {
                views.emplace_back(view, [rows](bool on) {
                    for (marlo::ui::CControlUI* row : rows) {
                        row->SetVisible(on);
                    }
                });
            }
        };
        hidden({"profile_menu_layout"});
        if (tab == "key_Op_tab") {
            pages("function_switch_tablayout");
        } else if (tab == "macro_Op_tab") {
            // The steps of a chosen macro, in the place of the empty space (a mouse's page also
            // shows the cursor movements).
            for (const bool mouse : {false, true}) {
                auto* area = device.FindSubControl("macro_action_layout");
                auto* space = device.FindSubControl("macro_empty_space");
                auto* move = device.FindSubControl("mouse_move_layout");
                if (area != nullptr && space != nullptr && move != nullptr) {
                    views.emplace_back(mouse ? "steps+movement" : "steps",
                                       [area, space, move, mouse](bool on) {
                                           area->SetVisible(on);
                                           space->SetVisible(!on);
                                           move->SetVisible(on && mouse);
                                       });
                }
            }
            // While recording: its longest status line.
            if (auto* state = device.FindSubControl("macro_record_state")) {
                views.emplace_back("recording", [state](bool on) {
                    state->SetResourceText(true);
                    state->SetText(on ? "macro_state_recording" : "");
                });
            }
        } else if (tab == "deng_Op_tab") {
            pages("light_color_tablayout");
            hidden({"lightcustom_layout"});
            hidden({"light_combo_ZZCCmodeSelectLayout"});
            hidden({"light_combo_AudiomodeSelectLayout"});
        }
        return views;
    }

    // A child window of the program made, shown at its size, measured and closed.
    template <typename Window>
    void MeasureWindow(Window& window, const char* title, const std::string& where,
                       std::vector<std::string>& found) {
        ASSERT_TRUE(window.Create(nullptr, title, 0, 0, 0, 0));
        window.Prepare(96);
        window.ShowWindow(true, false);
        Settle();
        Measure(backend.WidgetOf(&window), where, found);
        window.Close(0);
        Settle();
    }

    // The peer of `control`, clicked as a person would.
    static void Click(marlo::ui::QtWindow* window, marlo::ui::CControlUI* control) {
        ASSERT_NE(control, nullptr);
        auto* button = qobject_cast<QPushButton*>(window->peers()->PeerOf(control));
        ASSERT_NE(button, nullptr) << control->GetName();
        button->click();
    }
};

TEST_F(TextFitTest, EveryTextFitsItsControlInEveryLanguage) {
    marlo::sim::SimServer server(dir_ / "hid");
    const auto window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    marlo::app::CMainWnd& wnd = *window;
    auto* keyboard = PlugHeadsetAndKeyboard(server, wnd);
    ASSERT_NE(keyboard, nullptr);
    CDeviceList* list = wnd.devices();
    auto* headset = list->Devices(CDeviceList::kHeadset).at(0);
    wnd.FitToScreen();
    marlo::ui::QtWindow* main = backend.WidgetOf(&wnd);
    ASSERT_NE(main, nullptr);
    // No language may widen the window beyond the size it opens at.
    const int width = wnd.GetRect().width;

    struct Page {
        marlo::pages::CZentrixUSBDevice* device;
        const char* name;
        std::vector<const char*> tabs;  // the first is the page's picture, the others by name
    };
    const Page pages[] = {
        {headset,
         "headset",
         {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab", "deng_Op_tab"}},
        {keyboard, "keyboard", {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"}},
    };
    const std::map<std::string, std::string> shots = {
        {"de_DE", "de"}, {"ru_RU", "ru"}, {"ja_JP", "ja"}, {"th_TH", "th"}};

    std::vector<std::string> found;
    std::string counts;
    const auto languages = marlo::app::LanguageSettings::Languages().languages;
    ASSERT_EQ(languages.size(), 16U);
    for (size_t index = 0; index < languages.size(); ++index) {
        const std::string language = languages[index].name;
        const size_t before = found.size();
        wnd.ApplyLanguage(static_cast<int>(index));
        Settle();
        for (const Page& page : pages) {
            list->ShowEntry(page.device->entryIndex(), true, true);
            Settle();
            for (const char* tab : page.tabs) {
                Click(main, page.device->FindSubControl(tab));
                Settle();
                Measure(main, language + " main/" + page.name + "/" + tab, found);
                if (const int needs = main->minimumSizeHint().width(); needs > width) {
                    found.push_back(language + " main/" + page.name + "/" + tab +
                                    ": the window needs " + std::to_string(needs) + ", has " +
                                    std::to_string(width));
                }
                // What the tab shows only at times: each page of its tab layouts, and its
                // hidden rows one at a time.
                for (const auto& [view, shows] : Views(*page.device, tab)) {
                    shows(true);
                    Settle();
                    Measure(main, language + " main/" + page.name + "/" + tab + "/" + view, found);
                    shows(false);
                }
                if (shots.contains(language)) {
                    const std::string file =
                        std::string(MARLO_SCREENSHOT_DIR) + "/language-" + shots.at(language) +
                        "-" + page.name + (tab == page.tabs.front() ? "" : "-" + std::string(tab)) +
                        ".png";
                    EXPECT_TRUE(main->grab().save(QString::fromStdString(file))) << file;
                }
            }
        }

        marlo::app::CSetWnd settings(nullptr, 1,
                                     {{1, 1, 0x0102, "KORVA", "QK27T02B", "KB", "KB", ""},
                                      {0, 1, 10, "KORVA", "ALL", "KB", "AP", ""}});
        ASSERT_TRUE(settings.Create(nullptr, "SetWnd", 0, 0, 0, 0));
        settings.Prepare(96);
        settings.ShowWindow(true, false);
        for (int i = 0; i < 500 && settings.state() == 0; ++i) {
            backend.loop().RunFor(5);
        }
        Settle();
        Measure(backend.WidgetOf(&settings), language + " settings", found);
        settings.Leave();

        marlo::app::CAboutWnd about;
        MeasureWindow(about, "  ", language + " about", found);
        marlo::app::CColorSelectWnd colour(0xFF8000);
        MeasureWindow(colour, "ColorSelectWnd", language + " colour", found);
        marlo::app::CMusicWnd music;
        MeasureWindow(music, "MusicWnd", language + " music", found);

        // The longest messages and the notice with its box, each measured while it runs.
        for (const char* text : {"message_text_38", "message_no_desktop_settings",
                                 "keyset_unapplied", "message_text_37"}) {
            backend.loop().Post([&, text] {
                auto* box = dynamic_cast<marlo::ui::WindowImplBase*>(
                    marlo::ui::CWindowWnd::FindWindow("MsgWnd"));
                ASSERT_NE(box, nullptr);
                QApplication::processEvents();
                Measure(backend.WidgetOf(box), language + " message/" + text, found);
                box->Close(1);
            });
            if (std::string(text) == "message_text_37") {
                bool dontShowAgain = false;
                marlo::app::CMsgWnd::ShowNotice(nullptr, text, 96, dontShowAgain);
            } else {
                marlo::app::CMsgWnd::ShowMessage(nullptr, "", text, 96, true, 1);
            }
            Settle();
        }
        counts += language + " " + std::to_string(found.size() - before) + "\n";
    }
    wnd.ApplyLanguage(1);
    wnd.Exit();
    backend.loop().RunFor(20);

    std::string lines;
    for (const std::string& line : found) {
        lines += line + "\n";
    }
    EXPECT_EQ(lines, "") << "texts that do not fit, per language:\n" << counts;
}

}  // namespace

// Every text the window shows follows a language change at once: after English, Chinese and
// English again, each peer shows what it showed before; and Chinese shows what a window started
// in Chinese shows.
class LanguageRoundTripTest : public marlo::test::SkinScreenFixture {
  protected:
    // The texts of every peer of `window` (shown or not), in the tree's order.
    static std::vector<std::string> Texts(QWidget* window) {
        std::vector<std::string> texts;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            std::string text;
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                text = button->text().toStdString();
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                text = label->text().toStdString();
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i) {
                    text += combo->itemText(i).toStdString() + "|";
                }
                text += "=" + combo->currentText().toStdString();
            }
            if (!text.empty()) {
                texts.push_back(w->objectName().toStdString() + ": " + text + " (" +
                                w->toolTip().toStdString() + ")");
            }
        }
        return texts;
    }
    static std::string Differences(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
        std::string lines;
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            const std::string x = i < a.size() ? a[i] : "(none)";
            const std::string y = i < b.size() ? b[i] : "(none)";
            if (x != y) {
                lines += x + "  ≠  " + y + "\n";
            }
        }
        return lines;
    }
    // The main window with both devices, started in the language at `index`: its texts. The
    // window stays open until the test ends (closing one ends the loop the next one needs).
    std::vector<std::string> Started(int index,
                                     const std::function<void(marlo::app::CMainWnd&)>& then = {}) {
        // Each window finds its own devices.
        const std::string root = "hid-" + std::to_string(index);
        servers_.push_back(std::make_unique<marlo::sim::SimServer>(dir_ / root));
        windows_.push_back(OpenMainWindow(root));
        marlo::app::CMainWnd* window = windows_.back().get();
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return {};
        }
        window->ApplyLanguage(index);
        EXPECT_NE(PlugHeadsetAndKeyboard(*servers_.back(), *window), nullptr);
        backend.loop().RunFor(100);
        QApplication::processEvents();
        std::vector<std::string> texts = Texts(backend.WidgetOf(window));
        if (then) {
            then(*window);
        }
        return texts;
    }
    void TearDown() override {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
            if (*it != nullptr) {
                (*it)->Exit();
                backend.loop().RunFor(20);
            }
        }
        windows_.clear();
        servers_.clear();
    }

    std::vector<std::unique_ptr<marlo::sim::SimServer>> servers_;
    std::vector<std::unique_ptr<marlo::app::CMainWnd>> windows_;
};

TEST_F(LanguageRoundTripTest, EveryTextFollowsTheLanguageAtOnce) {
    std::vector<std::string> english;
    std::vector<std::string> chinese;
    std::vector<std::string> englishAgain;
    english = Started(1, [&](marlo::app::CMainWnd& wnd) {
        const auto settle = [&] {
            backend.loop().RunFor(50);
            QApplication::processEvents();
        };
        wnd.ApplyLanguage(0);
        settle();
        chinese = Texts(backend.WidgetOf(&wnd));
        wnd.ApplyLanguage(1);
        settle();
        englishAgain = Texts(backend.WidgetOf(&wnd));
    });
    ASSERT_GT(english.size(), 100U) << "the pages were built";
    EXPECT_EQ(Differences(english, englishAgain), "") << "English, after Chinese";
    const std::vector<std::string> startedInChinese = Started(0);
    EXPECT_EQ(Differences(startedInChinese, chinese), "") << "Chinese: started in it ≠ changed to";
    marlo::app::LanguageSettings::LoadLanguage(1);
}
