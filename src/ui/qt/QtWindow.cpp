#include "ui/qt/QtWindow.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <charconv>

#include "ui/ControlUI.h"
#include "ui/PaintManagerUI.h"
#include "ui/UIDefs.h"
#include "ui/WindowWnd.h"

namespace marlo::ui {

QtWindow::QtWindow(CWindowWnd* window)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), window_(window) {
    setAutoFillBackground(true);  // in the skin's window colour (SkinPalette)
    // The window itself holds the focus until a control takes it: Tab starts at the window's
    // first stop, and a screen reader hears the window, not the first field Qt would pick.
    setFocusPolicy(Qt::StrongFocus);
}

QPalette QtWindow::SkinPalette() {
    // Every window, control, menu, pop-up list and dialog takes these colours (no style sheet:
    // one would send every widget's look through Qt's style-sheet engine).
    QPalette colours;
    const auto set = [&colours](QPalette::ColorRole role, QRgb colour) {
        colours.setColor(QPalette::Active, role, QColor::fromRgba(colour));
        colours.setColor(QPalette::Inactive, role, QColor::fromRgba(colour));
    };
    set(QPalette::Window, kBackground);
    set(QPalette::Base, 0xFF1F2228);
    set(QPalette::AlternateBase, 0xFF24272D);
    set(QPalette::Button, 0xFF2A2E36);
    set(QPalette::Highlight, 0xFF2D7FF9);
    set(QPalette::HighlightedText, 0xFFFFFFFF);
    set(QPalette::PlaceholderText, 0xFF8A9099);
    set(QPalette::ToolTipBase, 0xFF2A2E36);
    set(QPalette::ToolTipText, kText);
    set(QPalette::BrightText, 0xFFFFFFFF);
    set(QPalette::Link, 0xFF6EA8FF);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        set(role, kText);
        colours.setColor(QPalette::Disabled, role, QColor::fromRgba(0xFF6B7077));
    }
    // Disabled controls keep their ground; their text and the filled part of a slider dim.
    colours.setColor(QPalette::Disabled, QPalette::Highlight, QColor::fromRgba(0xFF4A4F58));
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase}) {
        colours.setColor(QPalette::Disabled, role, colours.color(QPalette::Active, role));
    }
    return colours;
}

QtWindow::~QtWindow() = default;

void QtWindow::Detach() {
    if (peers_ != nullptr) {
        peers_->Detach();
    }
    heading_ = nullptr;
}

void QtWindow::AttachTree(CPaintManagerUI* manager) {
    manager_ = manager;
    heading_ = nullptr;
    if (CControlUI* root = manager->GetRoot()) {
        root->FindControl([this](CControlUI* c) {
            if (const auto heading = c->GetAttribute("heading"); heading && *heading == "true") {
                heading_ = c;
                return true;
            }
            return false;
        });
    }
    peers_ = std::make_unique<ControlPeers>(*manager, this);
    peers_->Build();
}

void QtWindow::Sync() {
    const UiRect& r = window_->GetRect();
    const std::string heading = heading_ != nullptr ? heading_->GetShownText() : std::string();
    setWindowTitle(QString::fromStdString(heading.empty() ? window_->GetTitle() : heading));
    if (geometry() != QRect(r.x, r.y, r.width, r.height)) {
        setGeometry(r.x, r.y, r.width, r.height);
    }
    if (window_->IsVisible() != isVisible()) {
        setVisible(window_->IsVisible());
    }
    if (isVisible()) {
        switch (window_->GetState()) {
            case CWindowWnd::State::kMinimized:
                if (!isMinimized())
                    showMinimized();
                break;
            case CWindowWnd::State::kMaximized:
                if (!isMaximized())
                    showMaximized();
                break;
            case CWindowWnd::State::kNormal:
                if (isMinimized() || isMaximized())
                    showNormal();
                break;
        }
    }
}

bool QtWindow::InCaption(const QPoint& pos) const {
    if (manager_ == nullptr) {
        return false;
    }
    // caption="left,top,right,bottom": the top `bottom` pixels drag the window.
    const std::string caption = manager_->GetWindowAttribute("caption");
    int values[4] = {0, 0, 0, 0};
    const char* p = caption.data();
    const char* end = p + caption.size();
    for (int& v : values) {
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc())
            break;
        p = next < end ? next + 1 : end;
    }
    return pos.y() < manager_->Scale(values[3]);
}

void QtWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && InCaption(event->position().toPoint()) &&
        windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QtWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusWidget() == nullptr) {
        setFocus(Qt::ActiveWindowFocusReason);
    }
    if (watchingScreen_ || windowHandle() == nullptr) {
        return;
    }
    watchingScreen_ = true;
    // The toolkit learns of a new DPI as a Windows program does: WM_DPICHANGED with the DPI
    // in the low word of wParam.
    auto report = [this] {
        const QScreen* s = windowHandle()->screen();
        if (s == nullptr)
            return;
        const int dpi = static_cast<int>(s->logicalDotsPerInch() * s->devicePixelRatio());
        if (dpi != dpi_) {
            dpi_ = dpi;
            window_->PostMessage(kWmDpiChanged, static_cast<uintptr_t>(dpi | dpi << 16), 0);
        }
    };
    dpi_ = windowHandle()->screen() != nullptr
               ? static_cast<int>(windowHandle()->screen()->logicalDotsPerInch() *
                                  windowHandle()->screen()->devicePixelRatio())
               : 96;
    QObject::connect(windowHandle(), &QWindow::screenChanged, this, [this, report](QScreen* s) {
        if (s != nullptr) {
            QObject::connect(s, &QScreen::logicalDotsPerInchChanged, this, report);
        }
        report();
    });
    if (QScreen* s = windowHandle()->screen()) {
        QObject::connect(s, &QScreen::logicalDotsPerInchChanged, this, report);
    }
}

void QtWindow::closeEvent(QCloseEvent* event) {
    // The desktop asked to close: the toolkit window decides, as with its close button.
    event->ignore();
    window_->PostMessage(kWmClose, 0, 0);
}

void QtWindow::keyPressEvent(QKeyEvent* event) {
    uint32_t key = 0;
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            key = kVkTab;
            break;
        case Qt::Key_Space:
            key = kVkSpace;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = kVkReturn;
            break;
        case Qt::Key_Escape:
            key = kVkEscape;
            break;
        case Qt::Key_Menu:
            key = kVkApps;
            break;
        case Qt::Key_F10:
            if ((event->modifiers() & Qt::ShiftModifier) == 0) {
                QWidget::keyPressEvent(event);
                return;
            }
            key = kVkApps;  // Shift+F10, the other context-menu key
            break;
        // Arrows no control of the window took: within a group of options.
        case Qt::Key_Left:
            key = kVkLeft;
            break;
        case Qt::Key_Up:
            key = kVkUp;
            break;
        case Qt::Key_Right:
            key = kVkRight;
            break;
        case Qt::Key_Down:
            key = kVkDown;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    const bool shift =
        event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) != 0;
    event->accept();
    window_->SendMessage(kWmKeyDown, key, shift ? kKeyShiftFlag : 0);
}

bool QtWindow::focusNextPrevChild(bool next) {
    window_->SendMessage(kWmKeyDown, kVkTab, next ? 0 : kKeyShiftFlag);
    return true;
}

void QtWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (manager_ == nullptr) {
        return;
    }
    const std::string round = manager_->GetWindowAttribute("roundcorner");
    int radius = 0;
    std::from_chars(round.data(), round.data() + round.size(), radius);
    if (radius <= 0 || isMaximized()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    const qreal r = manager_->Scale(radius);
    shape.addRoundedRect(QRectF(rect()), r, r);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace marlo::ui
