#include "kit/hacker_input_frame.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/device_pixels.h"
#include "kit/theme.h"

HackerInputFrame::HackerInputFrame(QLineEdit *edit, QWidget *parent)
    : QWidget(parent)
    , _edit(edit) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(edit);
    edit->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A click on the padding goes to the field, as on the field itself. The policy is set
    // before the proxy, which would otherwise take it over and drop out of the tab chain.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(edit);
}

void HackerInputFrame::setColors(const QColor &accent, bool error) {
    _accent = accent;
    _error = error;
    update();
}

bool HackerInputFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void HackerInputFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = _edit->hasFocus();
    // The straight runs of the outline cover whole device pixels; the focused one, 1.5 wide,
    // is rounded to 2 at 1x rather than shown as one full and one half-bright row.
    const DevicePixels pixels(painter);
    const qreal border = pixels.thickness(focused ? 1.5 : 1.0) / pixels.ratio();
    const QColor line =
        _error ? Theme::alarmRed : (focused ? _accent : Theme::withOpacity(_accent, 0.3));
    const QRectF box =
        pixels.snapped(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(line, border));
    painter.setBrush(Theme::withOpacity(_accent, 0.02));
    painter.drawRoundedRect(box, radius, radius);
}
