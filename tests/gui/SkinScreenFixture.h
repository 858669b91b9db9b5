#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CustomControls.h"
#include "MainWnd.h"
#include "pages/ZentrixUSBDevice.h"
#include "platform/MessageRegistry.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "ui/PaintManagerUI.h"
#include "ui/ResourceManager.h"
#include "ui/qt/QtBackend.h"

namespace marlo::test {

// The Qt display on the offscreen platform, the real skin, English texts.
class SkinScreenFixture : public ::testing::Test {
  protected:
    // Qt's offscreen platform with one 1280x800 screen (its own is 800x600, where the window
    // would shrink its skin to fit): the window is laid out at its usual size.
    static std::string OffscreenScreen(const TempDir& dir) {
        const std::filesystem::path file = dir / "offscreen.json";
        std::ofstream(file) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280,
                                  "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96,
                                  "dpr": 1}]})";
        return "offscreen:configfile=" + file.string();
    }

    SkinScreenFixture()
        : platform_("QT_QPA_PLATFORM", OffscreenScreen(dir_)),
          data_("XDG_DATA_HOME", dir_.path().string()),
          config_("XDG_CONFIG_HOME", (dir_ / "config").string()),
          resources_("MARLO_RESOURCE_DIR", std::string(MARLO_DATA_DIR)),
          runtime_("XDG_RUNTIME_DIR", dir_.RuntimeFolder()),
          application_(argc_, argv_) {
        app::RegisterCustomControls();
        ui::CPaintManagerUI::SetResourcePath(std::string(MARLO_DATA_DIR) + "/skin/");
        auto& resources = ui::CResourceManager::GetInstance();
        resources.LoadResource(std::string(MARLO_DATA_DIR) + "/skin/res.xml");
        resources.LoadLanguage("lang_en_US.xml");
    }
    ~SkinScreenFixture() override { ui::CResourceManager::GetInstance().Release(); }

    // The main window, finding devices under `hidRoot` (the test's), made and given a moment.
    std::unique_ptr<app::CMainWnd> OpenMainWindow(const std::string& hidRoot = "hid") {
        app::CMainWnd::Options options;
        options.hidRoot = dir_ / hidRoot;
        auto wnd = std::make_unique<app::CMainWnd>(
            platform::MessageRegistry::Register("Marlo Gear"), options);
        if (!wnd->Create(nullptr, "Marlo Gear", 0, 0, 800, 572)) {
            return nullptr;
        }
        backend.loop().RunFor(150);
        return wnd;
    }

    // The headset and the keyboard plugged into `server` and shown as entries of `wnd`, the
    // keyboard read (its lighting with it): the keyboard, or null when they did not come.
    pages::CZentrixUSBDevice* PlugHeadsetAndKeyboard(sim::SimServer& server, app::CMainWnd& wnd) {
        if (!server.Plug("headset", sim::SimCatalog::Create("headset")) ||
            !server.Plug("keyboard", sim::SimCatalog::Create("keyboard"))) {
            return nullptr;
        }
        app::CDeviceList* list = wnd.devices();
        for (int i = 0; i < 300 && list->FirstVisibleEntry().count < 2; ++i) {
            backend.loop().RunFor(10);
        }
        if (list->FirstVisibleEntry().count != 2) {
            return nullptr;
        }
        auto* keyboard = list->Devices(app::CDeviceList::kKeyboard).at(0);
        for (int i = 0; i < 500 && (keyboard->readsAfterConnect() == 0 || keyboard->work().busy());
             ++i) {
            backend.loop().RunFor(10);
        }
        return keyboard;
    }

    TempDir dir_;
    ScopedEnv platform_;
    ScopedEnv data_;
    ScopedEnv config_;  // the settings (language, window place) are the test's own
    ScopedEnv resources_;
    ScopedEnv runtime_;
    int argc_ = 1;
    char name_[16] = "screenshot_test";
    char* argv_[2] = {name_, nullptr};
    QApplication application_;
    ui::QtBackend backend;
};

}  // namespace marlo::test
