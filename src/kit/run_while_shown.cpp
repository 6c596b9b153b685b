/*
 * Starts and stops an animation from an event filter that sees the widget's show and hide events.
 */
#include "kit/run_while_shown.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QWidget>

namespace {

class ShowWatcher : public QObject {
public:
    ShowWatcher(QAbstractAnimation *animation, QWidget *widget)
        : QObject(animation)
        , _animation(animation) {
        widget->installEventFilter(this);
        // A widget already visible sends no show event now, so its animation must start here.
        if (widget->isVisible())
            _animation->start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            _animation->start();
        else if (event->type() == QEvent::Hide)
            _animation->stop();
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractAnimation *_animation;
};

} // namespace

void runWhileShown(QAbstractAnimation *animation, QWidget *widget) {
    // The watcher is a child of the animation and is deleted with it.
    new ShowWatcher(animation, widget);
}
