#include "app/notice_bar.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "kit/device_pixels.h"
#include "kit/theme.h"

namespace {

constexpr int edgeGap = 24;
constexpr int border = 1;
constexpr int paddingX = 24;
constexpr int paddingY = 12;

} // namespace

NoticeBar::NoticeBar(QWidget *window)
    : PlainLabel(window)
    , _hideTimer(new QTimer(this)) {
    setFont(Theme::font(13, Theme::Weight::bold));
    setAlignment(Qt::AlignCenter);
    // Drawn by hand rather than by a style sheet, whose style engine would be built at start-up
    // for this one hidden label.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::terminalGreen);
    colours.setColor(QPalette::Window, Theme::withOpacity(Theme::black, 0.9));
    setPalette(colours);
    setAutoFillBackground(true);
    setContentsMargins(border + paddingX, border + paddingY, border + paddingX, border + paddingY);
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

void NoticeBar::paintEvent(QPaintEvent *event) {
    {
        QPainter painter(this);
        DevicePixels(painter).fillFrame(painter, rect(), border, Theme::terminalGreen);
    }
    PlainLabel::paintEvent(event);
}

bool NoticeBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return PlainLabel::eventFilter(watched, event);
}
