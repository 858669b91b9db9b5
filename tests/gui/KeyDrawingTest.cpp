// A device's drawing on the Qt display: its keys painted on one surface, laid out as the skin
// says, repainted key by key, and reached by the pointer, the keyboard and a screen reader;
// and the keyboard's focus leaving a text field beside it.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pages/DeviceKeyButtonUI.h"
#include "pages/SelectPanelUI.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "ui/WindowImplBase.h"
#include "ui/qt/ControlPeers.h"
#include "ui/qt/QtBackend.h"
#include "ui/qt/QtWindow.h"

namespace {

using marlo::ui::CControlUI;

constexpr const char* kLayout = R"(<Window size="240,120">
    <Font id="0" name="Noto Sans" size="12" default="true"/>
    <VerticalLayout bkcolor="#FF16181D" padding="10,10,10,10">
        <SelectPanel name="panel" width="200" height="64" areaselect="true">
            <VerticalLayout>
                <HorizontalLayout height="28">
                    <DeviceKeyButton name="key_0" text="Esc" width="28" height="25" keycolor="#FF2A2E36"/>
                    <Control width="12"/>
                    <DeviceKeyButton name="key_1" text="F1" width="28" height="25" keycolor="#FF2A2E36"/>
                    <Control/>
                </HorizontalLayout>
                <HorizontalLayout height="28">
                    <DeviceKeyButton name="key_2" text="Shift" width="56" height="25" keycolor="#FF2A2E36"/>
                </HorizontalLayout>
            </VerticalLayout>
        </SelectPanel>
        <Edit name="field" height="16"/>
        <Button name="after" text="After" height="12"/>
    </VerticalLayout></Window>)";

// A window of the toolkit holding a key drawing, which hears the keys' notifications.
class DrawingWnd : public marlo::ui::WindowImplBase {
  public:
    explicit DrawingWnd(std::string file) : file_(std::move(file)) {}
    std::string GetWindowClassName() const override { return "DrawingWnd"; }
    std::string GetSkinFile() override { return file_; }
    std::unique_ptr<CControlUI> CreateControl(std::string_view name) override {
        if (name == "SelectPanel") {
            return std::make_unique<marlo::pages::CSelectPanelUI>();
        }
        if (name == "DeviceKeyButton") {
            return std::make_unique<marlo::pages::CDeviceKeyButtonUI>();
        }
        return nullptr;
    }
    void Notify(marlo::ui::TNotifyUI& msg) override {
        heard.push_back(msg.sType + ":" + (msg.pSender != nullptr ? msg.pSender->GetName() : ""));
    }
    std::vector<std::string> heard;

  private:
    std::string file_;
};

// Unites the regions a widget is asked to paint.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

class KeyDrawingTest : public ::testing::Test {
  protected:
    KeyDrawingTest()
        : platform_("QT_QPA_PLATFORM", std::string("offscreen")),
          runtime_("XDG_RUNTIME_DIR", dir_.RuntimeFolder()),
          application_(argc_, argv_) {
        std::ofstream(dir_ / "drawing.xml") << kLayout;
        wnd_ = std::make_unique<DrawingWnd>((dir_ / "drawing.xml").string());
        EXPECT_TRUE(wnd_->Create(nullptr, "drawing", 0, 0, 240, 120));
        wnd_->ShowWindow(true, false);
        QApplication::processEvents();
        widget_ = backend_.WidgetOf(wnd_.get());
    }
    ~KeyDrawingTest() override {
        wnd_->Close(0);
        backend_.loop().RunFor(20);
    }

    CControlUI* Find(const char* name) { return wnd_->GetPaintManager().FindControl(name); }
    marlo::ui::ControlPeers::Place PlaceOf(const char* name) {
        return widget_->peers()->PlaceOf(Find(name));
    }
    QWidget* Drawing() { return widget_->peers()->PeerOf(Find("panel")); }
    // The changed keys are gathered on one turn of the loop and painted on a later one.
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
        const CControlUI* focus = wnd_->GetPaintManager().GetFocus();
        return focus != nullptr ? focus->GetName() : "";
    }
    void Mouse(QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, Drawing()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Drawing(), &event);
    }

    marlo::test::TempDir dir_;
    marlo::test::ScopedEnv platform_;
    marlo::test::ScopedEnv runtime_;
    int argc_ = 1;
    char name_[16] = "key_drawing";
    char* argv_[2] = {name_, nullptr};
    QApplication application_;
    marlo::ui::QtBackend backend_;
    std::unique_ptr<DrawingWnd> wnd_;
    marlo::ui::QtWindow* widget_ = nullptr;
};

TEST_F(KeyDrawingTest, KeysArePaintedOnOneSurfaceWhereTheSkinLaysThemOut) {
    ASSERT_NE(widget_, nullptr);
    QWidget* drawing = Drawing();
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->findChildren<QWidget*>().isEmpty()) << "no widget per key";
    EXPECT_EQ(widget_->peers()->PeerOf(Find("key_0")), nullptr);
    // Rows of 28 with keys of 25 centred in them; a spacer of 12 between Esc and F1.
    const struct {
        const char* key;
        QRect place;
    } expected[] = {{"key_0", QRect(0, 1, 28, 25)},
                    {"key_1", QRect(40, 1, 28, 25)},
                    {"key_2", QRect(0, 29, 56, 25)}};
    for (const auto& e : expected) {
        const auto place = PlaceOf(e.key);
        EXPECT_EQ(place.widget, drawing) << e.key;
        EXPECT_EQ(place.rect, e.place) << e.key;
    }
    EXPECT_EQ(drawing->size(), QSize(200, 64));
    const QImage image = drawing->grab().toImage();
    EXPECT_EQ(image.pixelColor(3, 13).name(), "#2a2e36") << "inside Esc: its colour";
    EXPECT_EQ(image.pixelColor(34, 13).name(), "#16181d") << "between keys: the background";
}

TEST_F(KeyDrawingTest, AKeyThatChangesRepaintsOnlyItsPlace) {
    ASSERT_NE(Drawing(), nullptr);
    PaintWatch watch(Drawing());
    Settle();
    watch.painted = QRegion();
    static_cast<marlo::pages::CDeviceKeyButtonUI*>(Find("key_1"))->SetLight(0xFF0000, 255);
    Settle();
    EXPECT_EQ(watch.painted.boundingRect(), PlaceOf("key_1").rect);
    EXPECT_EQ(Drawing()->grab().toImage().pixelColor(43, 13).name(), "#ff0000");
    // The same light again changes nothing, and nothing is painted.
    watch.painted = QRegion();
    static_cast<marlo::pages::CDeviceKeyButtonUI*>(Find("key_1"))->SetLight(0xFF0000, 255);
    Settle();
    EXPECT_TRUE(watch.painted.isEmpty());
}

TEST_F(KeyDrawingTest, AClickReachesItsKeyAndADragSelectsTheKeysItCrosses) {
    ASSERT_NE(Drawing(), nullptr);
    const QPoint f1 = PlaceOf("key_1").rect.center();
    Mouse(QEvent::MouseButtonPress, f1);
    Mouse(QEvent::MouseButtonRelease, f1);
    backend_.loop().RunFor(20);
    EXPECT_NE(std::find(wnd_->heard.begin(), wnd_->heard.end(), "click:key_1"), wnd_->heard.end());

    // From the empty place right of F1 down across Shift: F1 and Shift, not Esc.
    wnd_->heard.clear();
    Mouse(QEvent::MouseButtonPress, QPoint(150, 5));
    Mouse(QEvent::MouseMove, QPoint(32, 40));
    Mouse(QEvent::MouseButtonRelease, QPoint(32, 40));
    backend_.loop().RunFor(20);
    EXPECT_EQ(std::find(wnd_->heard.begin(), wnd_->heard.end(), "click:key_1"), wnd_->heard.end())
        << "a drag is no click";
    const auto selected = [&](const char* name) {
        return static_cast<marlo::pages::CDeviceKeyButtonUI*>(Find(name))->IsSelected();
    };
    EXPECT_FALSE(selected("key_0"));
    EXPECT_TRUE(selected("key_1"));
    EXPECT_TRUE(selected("key_2"));
    EXPECT_NE(std::find(wnd_->heard.begin(), wnd_->heard.end(), "click_select_end:panel"),
              wnd_->heard.end());
}

TEST_F(KeyDrawingTest, AScreenReaderFindsEachKeyAsAButtonItCanPress) {
    ASSERT_NE(Drawing(), nullptr);
    QAccessibleInterface* drawing = QAccessible::queryAccessibleInterface(Drawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->childCount(), 3);
    QAccessibleInterface* esc = drawing->child(0);
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->role(), QAccessible::Button);
    EXPECT_EQ(esc->text(QAccessible::Name), "Esc");
    EXPECT_EQ(esc->parent(), drawing);
    EXPECT_EQ(drawing->indexOfChild(esc), 0);
    EXPECT_EQ(esc->rect(), QRect(Drawing()->mapToGlobal(QPoint(0, 1)), QSize(28, 25)));
    const QPoint inShift = Drawing()->mapToGlobal(PlaceOf("key_2").rect.center());
    EXPECT_EQ(drawing->childAt(inShift.x(), inShift.y()), drawing->child(2));
    ASSERT_NE(esc->actionInterface(), nullptr);
    esc->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    backend_.loop().RunFor(20);
    EXPECT_NE(std::find(wnd_->heard.begin(), wnd_->heard.end(), "click:key_0"), wnd_->heard.end());
}

TEST_F(KeyDrawingTest, TheDrawingIsOneTabStopWalkedByTheArrowKeys) {
    ASSERT_NE(Drawing(), nullptr);
    widget_->activateWindow();
    QApplication::processEvents();
    auto& manager = wnd_->GetPaintManager();
    // Tab: into the drawing at its first key (from the last control, round the window), then
    // out of it, then back to the key left last.
    manager.SetFocus(Find("after"));
    manager.MoveFocus(true);
    EXPECT_EQ(Focused(), "key_0");
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), Drawing()) << "the drawing shows the focus";
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* to;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, "key_1"},     // along the row, over the spacer
        {Qt::Key_Right, Qt::NoModifier, "key_1"},     // the row's end: it stays
        {Qt::Key_Down, Qt::NoModifier, "key_2"},      // the row below
        {Qt::Key_Up, Qt::NoModifier, "key_0"},        // the nearest key above Shift's middle
        {Qt::Key_End, Qt::NoModifier, "key_1"},       // the row's end
        {Qt::Key_Home, Qt::NoModifier, "key_0"},      // the row's start
        {Qt::Key_End, Qt::ControlModifier, "key_2"},  // the last key
        {Qt::Key_PageUp, Qt::NoModifier, "key_0"},    // the top row
    };
    for (const auto& step : steps) {
        Press(step.key, step.modifiers);
        EXPECT_EQ(Focused(), step.to) << "key " << step.key;
    }
    Press(Qt::Key_Right);
    ASSERT_EQ(Focused(), "key_1");
    Settle();
    // The ring is in the gap left of F1 (at 40); Esc's side of the gap keeps the background.
    const QImage ringed = Drawing()->grab().toImage();
    EXPECT_EQ(ringed.pixelColor(38, 13).name(), "#f2f4f8");
    EXPECT_EQ(ringed.pixelColor(31, 13).name(), "#16181d");

    // A screen reader hears the key with the focus.
    QAccessibleInterface* drawing = QAccessible::queryAccessibleInterface(Drawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(drawing->focusChild(), nullptr);
    EXPECT_EQ(drawing->focusChild()->text(QAccessible::Name), "F1");
    EXPECT_TRUE(drawing->focusChild()->state().focused);
    EXPECT_FALSE(drawing->child(0)->state().focused);

    // Space presses it.
    wnd_->heard.clear();
    Press(Qt::Key_Space);
    EXPECT_NE(std::find(wnd_->heard.begin(), wnd_->heard.end(), "click:key_1"), wnd_->heard.end());

    manager.MoveFocus(true);
    EXPECT_EQ(Focused(), "field") << "one Tab leaves the drawing";
    Settle();
    EXPECT_EQ(Drawing()->grab().toImage().pixelColor(38, 13).name(), "#16181d") << "ring gone";
    manager.MoveFocus(false);
    EXPECT_EQ(Focused(), "key_1") << "back at the key left last";
}

TEST_F(KeyDrawingTest, TabAndShiftTabLeaveATextField) {
    widget_->activateWindow();
    QApplication::processEvents();
    auto& manager = wnd_->GetPaintManager();
    QWidget* field = widget_->peers()->PeerOf(Find("field"));
    ASSERT_NE(field, nullptr);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* to;
    } leaves[] = {{Qt::Key_Tab, Qt::NoModifier, "after"},
                  {Qt::Key_Backtab, Qt::ShiftModifier, "key_0"}};
    for (const auto& leave : leaves) {
        manager.SetFocus(Find("field"));
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), field);
        Press(Qt::Key_A, Qt::NoModifier, "a");
        Press(leave.key, leave.modifiers);
        EXPECT_EQ(Focused(), leave.to) << "key " << leave.key;
    }
    EXPECT_EQ(Find("field")->GetText(), "aa") << "what was typed stays";
}

}  // namespace
