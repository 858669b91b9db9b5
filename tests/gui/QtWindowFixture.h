#pragma once

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pages/DeviceKeyButtonUI.h"
#include "pages/SelectPanelUI.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "ui/ControlUI.h"
#include "ui/WindowImplBase.h"
#include "ui/qt/QtBackend.h"
#include "ui/qt/QtWindow.h"

namespace marlo::test {

// A window of the toolkit built from a layout (with the device pages' keys and key panels),
// which records the notifications it hears.
class ToolkitWnd : public ui::WindowImplBase {
  public:
    explicit ToolkitWnd(std::string file) : file_(std::move(file)) {}
    std::string GetWindowClassName() const override { return "ToolkitWnd"; }
    std::string GetSkinFile() override { return file_; }
    std::unique_ptr<ui::CControlUI> CreateControl(std::string_view name) override {
        if (name == "SelectPanel") {
            return std::make_unique<pages::CSelectPanelUI>();
        }
        if (name == "DeviceKeyButton") {
            return std::make_unique<pages::CDeviceKeyButtonUI>();
        }
        return nullptr;
    }
    void Notify(ui::TNotifyUI& msg) override {
        heard.push_back(msg.sType + ":" + (msg.pSender != nullptr ? msg.pSender->GetName() : ""));
    }
    std::vector<std::string> heard;

  private:
    std::string file_;
};

// That window shown on Qt's offscreen platform, with the person's keys.
class QtWindowFixture : public ::testing::Test {
  protected:
    QtWindowFixture(const char* layout, int width, int height)
        : platform_("QT_QPA_PLATFORM", std::string("offscreen")),
          runtime_("XDG_RUNTIME_DIR", dir_.RuntimeFolder()),
          application_(argc_, argv_) {
        std::ofstream(dir_ / "window.xml") << layout;
        wnd_ = std::make_unique<ToolkitWnd>((dir_ / "window.xml").string());
        EXPECT_TRUE(wnd_->Create(nullptr, "window", 0, 0, width, height));
        wnd_->ShowWindow(true, false);
        QApplication::processEvents();
        widget_ = backend_.WidgetOf(wnd_.get());
    }
    ~QtWindowFixture() override {
        wnd_->Close(0);
        backend_.loop().RunFor(20);
    }

    ui::CControlUI* Find(const char* name) { return wnd_->GetPaintManager().FindControl(name); }
    // Changes are gathered on one turn of the loop and painted on a later one.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }
    // A key pressed where the keyboard's focus is, as a person's would be.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = {}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
        backend_.loop().RunFor(10);
    }
    std::string Focused() {
        const ui::CControlUI* focus = wnd_->GetPaintManager().GetFocus();
        return focus != nullptr ? focus->GetName() : "";
    }

    TempDir dir_;
    ScopedEnv platform_;
    ScopedEnv runtime_;
    int argc_ = 1;
    char name_[16] = "qt_window";
    char* argv_[2] = {name_, nullptr};
    QApplication application_;
    ui::QtBackend backend_;
    std::unique_ptr<ToolkitWnd> wnd_;
    ui::QtWindow* widget_ = nullptr;
};

}  // namespace marlo::test
