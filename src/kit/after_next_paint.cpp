#include "kit/after_next_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget *widget, std::function<void()> action)
        : QObject(widget)
        , _action(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A window paints every part of itself in the handling of one update request.
        const bool painting =
            event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest;
        if (watched == parent() && painting) {
            watched->removeEventFilter(this);
            // Queued behind the paint: the window's picture is flushed before the action runs.
            QTimer::singleShot(0, watched, std::move(_action));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _action;
};

} // namespace

void runAfterNextPaint(QWidget *widget, std::function<void()> action) {
    new PaintWatcher(widget, std::move(action));
}
