/*
 * Shows a message near the bottom of a window for a given time. showFor() sizes, places and raises
 * the label, then starts the timer that hides it, while a filter on the window re-places it after
 * a resize.
 */
#include "notice_bar.h"

#include <QEvent>
#include <QTimer>

#include "theme.h"

NoticeBar::NoticeBar(QWidget *window)
    : QLabel(window)
    , _hideTimer(new QTimer(this)) {
    setFont(Theme::font(13, true));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %1; padding: 12px 24px;")
            .arg(Theme::terminalGreen.name(),
                 Theme::withOpacity(Theme::black, 0.9).name(QColor::HexArgb)));
    // Clicks pass through to whatever lies beneath the notice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _hideTimer->setSingleShot(true);
    _hideTimer->setTimerType(Qt::PreciseTimer); // a coarse timer may end the notice early
    connect(_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

void NoticeBar::showFor(const QString &text, std::chrono::milliseconds duration) {
    setText(text);
    // Has to precede place(), which centres the label by its current size.
    adjustSize();
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a notice that replaces another gets its full
    // duration.
    _hideTimer->start(duration);
}

void NoticeBar::place() {
    const QWidget *window = parentWidget();
    // In a 1280x720 window a 200x50 notice lands at (540, 646).
    move((window->width() - width()) / 2, window->height() - height() - 24);
}

bool NoticeBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
