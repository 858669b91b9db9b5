// The main window on the Qt display, saved as a picture.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

#include "AboutWnd.h"
#include "CustomControls.h"
#include "LanguageSettings.h"
#include "MainWnd.h"
#include "MsgWnd.h"
#include "SetWnd.h"
#include "SkinScreenFixture.h"
#include "UpdateInfoListItemUI.h"
#include "pages/ZentrixKeyboardDevice.h"
#include "pages/ZentrixUSBDevice.h"
#include "panels/DeviceOptionUI.h"
#include "platform/MessageRegistry.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "ui/ResourceManager.h"
#include "ui/WindowImplBase.h"
#include "ui/qt/QtBackend.h"
#include "ui/qt/QtWindow.h"

namespace {

// The Qt display on the offscreen platform, the real skin, English texts.
class ScreenshotTest : public marlo::test::SkinScreenFixture {};

TEST_F(ScreenshotTest, MainWindowShellIsDrawnAtItsSize) {
    {
        marlo::app::CMainWnd::Options options;
        options.discovery = false;
        marlo::app::CMainWnd wnd(marlo::platform::MessageRegistry::Register("Marlo Gear"), options);
        ASSERT_TRUE(wnd.Create(nullptr, "Marlo Gear", 0, 0, 800, 572));
        backend.loop().RunFor(150);
        wnd.BringToFront();
        wnd.FitToScreen();
        QApplication::processEvents();
        marlo::ui::QtWindow* widget = backend.WidgetOf(&wnd);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        const QPixmap shot = widget->grab();
        const std::string file = std::string(MARLO_SCREENSHOT_DIR) + "/main-window.png";
        ASSERT_TRUE(shot.save(QString::fromStdString(file)));
        const QImage image(QString::fromStdString(file));
        EXPECT_EQ(image.width(), wnd.GetRect().width);
        EXPECT_EQ(image.height(), wnd.GetRect().height);
        EXPECT_GE(image.width(), 1000);
        // The dark skin: the middle of the page is the page colour, not white.
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_LT(middle.lightness(), 80);
        // A click on the close button's peer reaches the control: the window hides.
        auto* close = qobject_cast<QPushButton*>(
            widget->peers()->PeerOf(wnd.GetPaintManager().FindControl("closebtn")));
        ASSERT_NE(close, nullptr);
        // Without a tray the first close says that the program goes on: answered here.
        backend.loop().Post([] {
            if (auto* box = dynamic_cast<marlo::ui::WindowImplBase*>(
                    marlo::ui::CWindowWnd::FindWindow("MsgWnd"))) {
                box->Close(1);
            }
        });
        close->click();
        QApplication::processEvents();
        EXPECT_FALSE(widget->isVisible());
        wnd.Exit();
        backend.loop().RunFor(20);
    }
}

TEST_F(ScreenshotTest, KeyboardAndHeadsetPagesAreDrawn) {
    marlo::sim::SimServer server(dir_ / "hid");
    {
        const auto window = OpenMainWindow();
        ASSERT_NE(window, nullptr);
        marlo::app::CMainWnd& wnd = *window;
        // The keyboard's page in front, once the keyboard was read (its lighting with it).
        auto* keyboard = PlugHeadsetAndKeyboard(server, wnd);
        ASSERT_NE(keyboard, nullptr);
        auto* list = wnd.devices();
        list->ShowEntry(keyboard->entryIndex(), true, true);
        wnd.FitToScreen();
        backend.loop().RunFor(600);
        QApplication::processEvents();
        marlo::ui::QtWindow* widget = backend.WidgetOf(&wnd);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        const QPixmap shot = widget->grab();
        const std::string file = std::string(MARLO_SCREENSHOT_DIR) + "/device-pages.png";
        ASSERT_TRUE(shot.save(QString::fromStdString(file)));
        const QImage image(QString::fromStdString(file));
        EXPECT_EQ(image.width(), wnd.GetRect().width);
        EXPECT_EQ(image.height(), wnd.GetRect().height);

        // The selected entry's icon is the selected artwork: its blue card.
        QWidget* icon = widget->peers()->PeerOf(
            list->Entry(keyboard->entryIndex())->FindSubControl("device_select"));
        ASSERT_NE(icon, nullptr);
        const QColor card = icon->grab().toImage().pixelColor(4, icon->height() / 2);
        EXPECT_EQ(card.name(), "#2d7ff9");
        // Under the pointer the close button takes the skin's hot colour.
        QWidget* close = widget->peers()->PeerOf(wnd.GetPaintManager().FindControl("closebtn"));
        ASSERT_NE(close, nullptr);
        const QColor before = close->grab().toImage().pixelColor(3, close->height() / 2);
        close->setAttribute(Qt::WA_UnderMouse, true);
        const QColor hot = close->grab().toImage().pixelColor(3, close->height() / 2);
        EXPECT_EQ(hot.name(), "#c0392b");
        EXPECT_NE(before.name(), hot.name());
        close->setAttribute(Qt::WA_UnderMouse, false);

        // "More…" opens the profile operations within the window: it neither grows nor leaves
        // it grown.
        const marlo::ui::UiRect size = wnd.GetRect();
        auto* more = qobject_cast<QPushButton*>(
            widget->peers()->PeerOf(keyboard->FindSubControl("profile_fun_spread_btn")));
        ASSERT_NE(more, nullptr);
        for (int click = 0; click < 2; ++click) {
            more->click();
            backend.loop().RunFor(100);
            QApplication::processEvents();
            EXPECT_EQ(wnd.GetRect().height, size.height) << "click " << click;
            EXPECT_EQ(widget->height(), size.height) << "click " << click;
            if (click == 0) {
                EXPECT_TRUE(keyboard->FindSubControl("profile_menu_layout")->IsVisible());
                ASSERT_TRUE(widget->grab().save(QString::fromStdString(
                    std::string(MARLO_SCREENSHOT_DIR) + "/profile-more.png")));
            }
        }
        wnd.Exit();
        backend.loop().RunFor(20);
    }
}

TEST_F(ScreenshotTest, TheKeyboardsDrawingShowsItsLightingMode) {
    marlo::sim::SimServer server(dir_ / "hid");
    {
        const auto window = OpenMainWindow();
        ASSERT_NE(window, nullptr);
        marlo::app::CMainWnd& wnd = *window;
        ASSERT_TRUE(server.Plug("keyboard", marlo::sim::SimCatalog::Create("keyboard")));
        auto* list = wnd.devices();
        for (int i = 0; i < 300 && list->Devices(marlo::app::CDeviceList::kKeyboard).empty(); ++i) {
            backend.loop().RunFor(10);
        }
        ASSERT_FALSE(list->Devices(marlo::app::CDeviceList::kKeyboard).empty());
        auto* keyboard = dynamic_cast<marlo::pages::CZentrixKeyboardDevice*>(
            list->Devices(marlo::app::CDeviceList::kKeyboard).at(0));
        ASSERT_NE(keyboard, nullptr);
        // Read on its own thread, and the results shown.
        for (int i = 0; i < 500 && (keyboard->readsAfterConnect() == 0 || keyboard->work().busy());
             ++i) {
            backend.loop().RunFor(10);
        }
        list->ShowEntry(keyboard->entryIndex(), true, true);
        wnd.FitToScreen();
        marlo::ui::QtWindow* widget = backend.WidgetOf(&wnd);
        ASSERT_NE(widget, nullptr);
        // The keys are painted on one surface, the drawing's.
        const auto esc = widget->peers()->PlaceOf(keyboard->FindSubControl("key_0"));
        QWidget* drawing = esc.widget;
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing,
                  widget->peers()->PeerOf(keyboard->FindSubControl("keyboard_device_key_light")));
        // The drawing in two modes: red and still, then the multicoloured wave.
        const auto shoot = [&](int mode, bool multicolour, const char* name) {
            marlo::profiles::LightInfo light = keyboard->lightInfo();
            light.selectItem = static_cast<uint8_t>(mode);
            light.multiColor = multicolour ? 1 : 0;
            light.light = 4;
            light.red = 255;
            light.green = 0;
            light.blue = 0;
            keyboard->SetLightInfo(light);
            keyboard->WriteLightingBlock(0);
            backend.loop().RunFor(400);
            QApplication::processEvents();
            const QImage image = drawing->grab().toImage();
            EXPECT_TRUE(image.save(QString::fromStdString(std::string(MARLO_SCREENSHOT_DIR) + "/" +
                                                          name)));
            return image;
        };
        const QImage still = shoot(3, false, "keyboard-static.png");
        const QImage wave = shoot(1, true, "keyboard-wave.png");
        ASSERT_EQ(still.size(), wave.size());
        const QPoint inEsc = esc.rect.topLeft() + QPoint(3, esc.rect.height() / 2);
        EXPECT_EQ(still.pixelColor(inEsc).name(), "#ff0000") << "the static red, lit fully";
        size_t differ = 0;
        for (int y = 0; y < still.height(); y += 2) {
            for (int x = 0; x < still.width(); x += 2) {
                differ += still.pixel(x, y) != wave.pixel(x, y);
            }
        }
        EXPECT_GT(differ, static_cast<size_t>(still.width() * still.height() / 4 / 5))
            << "a fifth of the drawing or more changed";
        wnd.Exit();
        backend.loop().RunFor(20);
    }
}

TEST_F(ScreenshotTest, MessageBoxIsDrawnInTheSkinsStyle) {
    QImage image;
    // Once the box runs its modal loop: a picture of it, then the confirm button's peer.
    backend.loop().Post([&] {
        auto* box = dynamic_cast<marlo::app::CMsgWnd*>(marlo::ui::CWindowWnd::FindWindow("MsgWnd"));
        ASSERT_NE(box, nullptr);
        QApplication::processEvents();
        marlo::ui::QtWindow* widget = backend.WidgetOf(box);
        ASSERT_NE(widget, nullptr);
        const std::string file = std::string(MARLO_SCREENSHOT_DIR) + "/message-box.png";
        ASSERT_TRUE(widget->grab().save(QString::fromStdString(file)));
        image = QImage(QString::fromStdString(file));
        auto* confirm = qobject_cast<QPushButton*>(
            widget->peers()->PeerOf(box->GetPaintManager().FindControl("confirm_btn")));
        ASSERT_NE(confirm, nullptr);
        confirm->click();
    });
    // A question that destroys something: its confirm button marked, cancel the default.
    EXPECT_EQ(marlo::app::CMsgWnd::ShowMessage(
                  nullptr, "Marlo Gear", "message_text_30", 96, true,
                  static_cast<int>(marlo::app::CMsgWnd::Buttons::kDestructiveQuestion)),
              1u);
    EXPECT_EQ(image.width(), marlo::app::CMsgWnd::kBaseWidth);
    EXPECT_EQ(image.height(), marlo::app::CMsgWnd::kBaseHeight);
    EXPECT_LT(image.pixelColor(image.width() / 2, 60).lightness(), 80) << "the dark skin";
}

// Exporting a profile: the file dialog starts in the person's documents, in the skin's
// colours and at the window's scale.
TEST_F(ScreenshotTest, TheFileDialogStartsInTheDocumentsInTheSkinsLook) {
    marlo::test::TempDir home;
    std::filesystem::create_directories(home.path() / "Documents");
    marlo::test::ScopedEnv homeEnv("HOME", home.path().string());
    marlo::test::ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
    marlo::app::CAboutWnd owner;  // any skin window at DPI 144
    ASSERT_TRUE(owner.Create(nullptr, "About", 0, 0, 0, 0));
    marlo::ui::CPaintManagerUI::SetAllDPI(144);
    QString folder;
    int pixels = 0;
    QColor ground;
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        pixels = dialog->font().pixelSize();
        const std::string file = std::string(MARLO_SCREENSHOT_DIR) + "/file-dialog.png";
        ASSERT_TRUE(dialog->grab().save(QString::fromStdString(file)));
        ground = QImage(QString::fromStdString(file)).pixelColor(5, dialog->height() - 5);
        dialog->reject();
    });
    marlo::ui::IDisplayBackend::FileQuestion question;
    question.save = true;
    question.title = "Export";
    question.filter = "Profiles (*.json)";
    question.suggestedName = "profile1.json";
    EXPECT_FALSE(backend.ChooseFile(&owner, question)) << "cancelled";
    EXPECT_EQ(folder.toStdString(), (home.path() / "Documents").string());
    EXPECT_EQ(pixels, 14 * 144 / 96) << "the skin's text size at the window's scale";
    EXPECT_LT(ground.lightness(), 80) << "the dark skin";
    marlo::ui::CPaintManagerUI::SetAllDPI(96);
    owner.Close(0);
    backend.loop().RunFor(20);
}

TEST_F(ScreenshotTest, TheSettingsWindowShowsItsRowsAndTheCheck) {
    marlo::test::ScopedEnv config("XDG_CONFIG_HOME", dir_.path().string());
    marlo::test::ScopedEnv url("MARLO_UPDATE_URL", std::nullopt);  // no service: state 2
    marlo::app::CSetWnd wnd(nullptr, 1,
                            {{1, 1, 0x0102, "KORVA", "QK27T02B", "KB", "KB", ""},
                             {0, 1, 10, "KORVA", "ALL", "KB", "AP", ""}});
    ASSERT_TRUE(wnd.Create(nullptr, "SetWnd", 0, 0, 0, 0));
    wnd.Prepare(96);
    wnd.ShowWindow(true, false);
    for (int i = 0; i < 500 && wnd.state() == 0; ++i) {
        QApplication::processEvents();
        backend.loop().RunFor(5);
    }
    ASSERT_EQ(wnd.state(), marlo::online::UpdateCheck::kUnreachable);
    QApplication::processEvents();
    marlo::ui::QtWindow* widget = backend.WidgetOf(&wnd);
    ASSERT_NE(widget, nullptr);
    const QImage image = widget->grab().toImage();
    ASSERT_TRUE(
        image.save(QString::fromStdString(std::string(MARLO_SCREENSHOT_DIR) + "/settings.png")));
    EXPECT_EQ(image.width(), marlo::app::CSetWnd::kBaseWidth);

    auto& pm = wnd.GetPaintManager();
    QWidget* list = widget->peers()->PeerOf(pm.FindControl("device_update_list_info"));
    QWidget* firstRow = widget->peers()->PeerOf(wnd.Rows().at(0));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(firstRow, nullptr) << "a row added after the window showed has its peer";
    EXPECT_TRUE(firstRow->isVisible());
    EXPECT_LE(firstRow->mapTo(widget, QPoint(0, 0)).y() - list->mapTo(widget, QPoint(0, 0)).y(), 2)
        << "rows stack from the list's top";
    // The status picture follows the state: the offline mark, not the busy ring.
    QWidget* picture = widget->peers()->PeerOf(pm.FindControl("update_status_image"));
    ASSERT_NE(picture, nullptr);
    const QPoint centre = picture->mapTo(widget, picture->rect().center());
    const QColor mark = image.pixelColor(centre.x() - 5, centre.y());  // beside the "!"
    EXPECT_GT(mark.red(), mark.blue() + 40) << "the amber offline mark";
    wnd.Leave();
    backend.loop().RunFor(20);
}

TEST_F(ScreenshotTest, TheAboutWindowShowsTheProgramsIconNameAndVersion) {
    marlo::app::CAboutWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "  ", 0, 0, 0, 0));
    wnd.Prepare(96);
    wnd.ShowWindow(true, false);
    QApplication::processEvents();
    marlo::ui::QtWindow* widget = backend.WidgetOf(&wnd);
    ASSERT_NE(widget, nullptr);
    const QImage image = widget->grab().toImage();
    ASSERT_TRUE(
        image.save(QString::fromStdString(std::string(MARLO_SCREENSHOT_DIR) + "/about.png")));
    EXPECT_EQ(image.width(), marlo::app::CAboutWnd::kBaseWidth);
    auto& pm = wnd.GetPaintManager();
    QWidget* version = widget->peers()->PeerOf(pm.FindControl("about_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->isVisible());
    EXPECT_EQ(pm.FindControl("about_version")->GetShownText(),
              "Version " + marlo::app::CAboutWnd::Version());
    // The icon is drawn: its blue frame shows across its row.
    QWidget* icon = widget->peers()->PeerOf(pm.FindControl("about_icon"));
    ASSERT_NE(icon, nullptr);
    const QPoint centre = icon->mapTo(widget, icon->rect().center());
    int blue = 0;
    for (int x = centre.x() - 40; x <= centre.x() + 40; ++x) {
        blue = std::max(blue, image.pixelColor(x, centre.y()).blue());
    }
    EXPECT_GT(blue, 200) << "the icon";
    wnd.Close(0);
    backend.loop().RunFor(20);
}

// A small window of the toolkit from a layout written here.
class LayoutWnd : public marlo::ui::WindowImplBase {
  public:
    explicit LayoutWnd(std::string file) : file_(std::move(file)) {}
    std::string GetWindowClassName() const override { return "LayoutWnd"; }
    std::string GetSkinFile() override { return file_; }

  private:
    std::string file_;
};

// A disabled slider, colour swatch and colour field look unavailable (a swatch and the field
// looked as usable as ever, their panel dimmed around them).
TEST_F(ScreenshotTest, ADisabledSliderLooksDisabled) {
    const auto file = dir_ / "sliders.xml";
    std::ofstream(file) << R"(<Window size="300,240">
        <VerticalLayout bkcolor="#FF16181D" padding="10,10,10,10">
            <Slider name="on" min="0" max="100" value="50" height="30"/>
            <Slider name="off" min="0" max="100" value="50" height="30" enabled="false"/>
            <HorizontalLayout height="26">
                <Button name="swatch_on" width="26" bkcolor="#FFFF0000"/>
                <Button name="swatch_off" width="26" bkcolor="#FFFF0000" enabled="false"/>
            </HorizontalLayout>
            <HorizontalLayout height="60">
                <ColorPalette name="field_on" width="120"/>
                <HorizontalLayout enabled="false"><ColorPalette name="field_off" width="120"/></HorizontalLayout>
            </HorizontalLayout>
        </VerticalLayout></Window>)";
    LayoutWnd wnd(file.string());
    ASSERT_TRUE(wnd.Create(nullptr, "sliders", 0, 0, 300, 240));
    wnd.ShowWindow(true, false);
    QApplication::processEvents();
    marlo::ui::QtWindow* widget = backend.WidgetOf(&wnd);
    ASSERT_NE(widget, nullptr);
    const auto picture = [&](const char* name) {
        QWidget* peer = widget->peers()->PeerOf(wnd.GetPaintManager().FindControl(name));
        EXPECT_NE(peer, nullptr);
        return peer != nullptr ? peer->grab().toImage() : QImage();
    };
    const QImage on = picture("on");
    const QImage off = picture("off");
    ASSERT_EQ(on.size(), off.size());
    EXPECT_NE(on, off) << "the disabled slider is drawn otherwise";
    for (const auto& [usable, unavailable] :
         {std::pair("swatch_on", "swatch_off"), std::pair("field_on", "field_off")}) {
        const QImage a = picture(usable);
        const QImage b = picture(unavailable);
        ASSERT_EQ(a.size(), b.size()) << usable;
        const QPoint middle(a.width() / 2, a.height() / 2);
        EXPECT_LT(b.pixelColor(middle).lightness(), a.pixelColor(middle).lightness())
            << unavailable << " fades";
    }
    ASSERT_TRUE(widget->grab().save(
        QString::fromStdString(std::string(MARLO_SCREENSHOT_DIR) + "/sliders.png")));
    wnd.Close(0);
    backend.loop().RunFor(20);
}

// Qt's own texts (standard buttons, the menus of text fields) follow the program's language,
// from the system's Qt translations; a language Qt has no texts in keeps English.
TEST_F(ScreenshotTest, QtsOwnButtonsAndMenusFollowTheLanguage) {
    struct Case {
        int index;
        const char* cancel;
        const char* selectAll;  // in a text field's menu, without its shortcut mark
    };
    const Case cases[] = {
        {5, "Abbrechen", "Alles auswählen"},  // German
        {3, "キャンセル", "すべてを選択"},    // Japanese
        {10, "Отмена", "Выделить всё"},       // Russian
        {15, "Cancel", "Select All"},         // Thai: Qt has no Thai texts
        {1, "Cancel", "Select All"},          // English again
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(marlo::app::LanguageSettings::LoadLanguage(c.index)) << c.index;
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(), c.cancel)
            << c.index;
        QLineEdit field;
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        ASSERT_FALSE(menu->actions().isEmpty());
        const QString selectAll = menu->actions().last()->text();  // the menu's last entry
        EXPECT_EQ(QString(selectAll).remove('&').section('\t', 0, 0).toStdString(), c.selectAll)
            << c.index;
    }
}

}  // namespace
