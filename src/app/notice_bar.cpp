#include "app/notice_bar.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>

#include "kit/theme.h"

namespace {

constexpr int edgeGap = 24;

} // namespace

NoticeBar::NoticeBar(QWidget *window)
    : PlainLabel(window)
    , _hideTimer(new QTimer(this)) {
    setFont(Theme::font(13, Theme::Weight::bold));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %1; padding: 12px 24px;")
            .arg(Theme::terminalGreen.name(),
                 Theme::withOpacity(Theme::black, 0.9).name(QColor::HexArgb)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMaximumLines(1);
    _hideTimer->setSingleShot(true);
    _hideTimer->setTimerType(Qt::PreciseTimer); // a coarse timer may end the notice early
    connect(_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

void NoticeBar::showFor(const QString &text, std::chrono::milliseconds duration) {
    setText(text);
    place();
    show();
    raise();
    _hideTimer->start(duration);
}

void NoticeBar::place() {
    const QWidget *window = parentWidget();
    // A notice never runs past the window's sides; a longer text is elided.
    adjustSize();
    resize(std::min(width(), window->width() - 2 * edgeGap), height());
    move((window->width() - width()) / 2, window->height() - height() - edgeGap);
}

bool NoticeBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return PlainLabel::eventFilter(watched, event);
}
