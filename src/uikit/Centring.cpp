#include "Centring.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// A frame the window manager already drew around another window of the program.
QMargins FrameOfAnother(const QWidget* window) {
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !other->windowHandle()) continue;
        const QMargins margins = other->windowHandle()->frameMargins();
        if (!margins.isNull()) return margins;
    }
    return QMargins();
}

// Watches a window's first exposure, when its frame is known, then goes.
class FirstExposure final : public QObject {
public:
    FirstExposure(QWidget* window, void (*done)(QWidget*))
        : QObject(window), window_(window), done_(done) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_->windowHandle()->isExposed()) {
            window_->windowHandle()->removeEventFilter(this);
            if (done_) done_(window_);
            CentreWithFrame(window_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    void (*done_)(QWidget*);
};

}  // namespace

void CentreWithFrame(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The outer rectangle from the window's own size and its frame's margins: while the
    // window manager is still framing a window Qt can report its frame geometry as the
    // bare 1x1 frame window, and a window centred on that would sit far off centre.
    QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (margins.isNull()) margins = FrameOfAnother(window);
    QRect outer = QRect(QPoint(0, 0), window->size()).marginsAdded(margins);
    outer.moveCenter(screen->availableGeometry().center());
    // The client's place, not the frame's: Qt places a frame from the margins it last
    // read, which are still zero for a window the window manager is framing just then.
    window->setGeometry(
        QRect(outer.topLeft() + QPoint(margins.left(), margins.top()), window->size()));
}

void CentreAgainWhenFramed(QWidget* window, void (*done)(QWidget*)) {
    window->winId();  // the native window, whose exposure is watched
    window->windowHandle()->installEventFilter(new FirstExposure(window, done));
}
