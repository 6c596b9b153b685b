/*
 * An event filter, owned by the widget, waits for its first paint event, passes the action to a
 * zero timer and then deletes itself.
 */
#include "kit/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget *widget, std::function<void()> action)
        : QObject(widget)
        , _action(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parent() && event->type() == QEvent::Paint) {
            // Removed at once, because deleteLater() acts only back in the event loop: another
            // paint before then would queue the action already moved out.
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

void runAfterFirstPaint(QWidget *widget, std::function<void()> action) {
    new FirstPaintWatcher(widget, std::move(action));
}
