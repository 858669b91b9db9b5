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

#include <string>

#include "QtWindowFixture.h"

#include "pages/DeviceKeyButtonUI.h"
#include "ui/qt/ControlPeers.h"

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

class KeyDrawingTest : public marlo::test::QtWindowFixture {
  protected:
    KeyDrawingTest() : QtWindowFixture(kLayout, 240, 120) {}

    marlo::ui::ControlPeers::Place PlaceOf(const char* name) {
        return widget_->peers()->PlaceOf(Find(name));
    }
    QWidget* Drawing() { return widget_->peers()->PeerOf(Find("panel")); }
    void Mouse(QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, Drawing()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Drawing(), &event);
    }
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
    // A remapped key is marked in its top-right corner, and only its place is painted.
    static_cast<marlo::pages::CDeviceKeyButtonUI*>(Find("key_1"))->SetRemapped(true);
    Settle();
    EXPECT_EQ(watch.painted.boundingRect(), PlaceOf("key_1").rect);
    const QImage marked = Drawing()->grab().toImage();
    EXPECT_EQ(marked.pixelColor(66, 3).name(), "#f5b942") << "the corner of key_1 (40-67)";
    EXPECT_EQ(marked.pixelColor(43, 13).name(), "#ff0000") << "the rest of the key as it was";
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
    EXPECT_EQ(drawing->text(QAccessible::Name), "Keys");
    // A key is described by what it does when not its own and by its light.
    auto* key = static_cast<marlo::pages::CDeviceKeyButtonUI*>(Find("key_0"));
    key->SetLight(0xFF0000, 255);
    key->SetRemapped(true);
    EXPECT_EQ(esc->text(QAccessible::Description), "Does something else, #ff0000");
    key->SetRemapped(false);
    EXPECT_EQ(esc->text(QAccessible::Description), "#ff0000");
    EXPECT_EQ(esc->parent(), drawing);
    EXPECT_EQ(drawing->indexOfChild(esc), 0);
    EXPECT_EQ(esc->rect(), QRect(Drawing()->mapToGlobal(QPoint(0, 1)), QSize(28, 25)));
    const QPoint inShift = Drawing()->mapToGlobal(PlaceOf("key_2").rect.center());
    EXPECT_EQ(drawing->childAt(inShift.x(), inShift.y()), drawing->child(2));
    ASSERT_NE(esc->actionInterface(), nullptr);
    esc->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Settle();  // pressed after the screen reader's call returns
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
