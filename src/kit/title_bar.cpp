/*
 * Keeps the bar in step with the screen it covers. The row gives spare width to the drag area,
 * while the buttons keep their own size. Once attached, the bar filters its parent's events: a
 * resize resets its geometry, and a new child queues a raise.
 */
#include "kit/title_bar.h"

#include <QEvent>
#include <QHBoxLayout>

#include "kit/title_bar_drag_area.h"
#include "kit/window_control_buttons.h"

TitleBar::TitleBar(QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(barHeight);
    _dragArea = new TitleBarDragArea(this);
    _buttons = new WindowControlButtons(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_dragArea, 1);
    row->addWidget(_buttons, 0, Qt::AlignVCenter);
}

TitleBar *TitleBar::attachTo(QWidget *screen) {
    auto *bar = new TitleBar(screen);
    bar->setGeometry(0, 0, screen->width(), barHeight);
    bar->raise();
    // eventFilter() compares the sender with parent(), so the filtered object has to be the bar's
    // own parent. A bar built through the constructor alone gets neither the geometry nor this
    // tracking.
    screen->installEventFilter(bar);
    return bar;
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(0, 0, parentWidget()->width(), barHeight);
        else if (event->type() == QEvent::ChildAdded)
            // Later once the new child is in place, so that the bar stays the topmost layer.
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
