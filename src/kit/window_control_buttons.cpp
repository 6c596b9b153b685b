/*
 * Draws the minimise, maximise and close buttons and keeps the middle one in step with the
 * window's state. While shown, the row filters the events of its top-level window; each state
 * change that isn't a minimise goes through _setMaximized(), which updates glyph and accessible
 * name together. Clicks act on whatever window() returns at that moment. The row also handles
 * presses in the gap to the right of the close button, passing them on to that button.
 */
#include "kit/window_control_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "kit/icons.h"
#include "kit/theme.h"

namespace {

// Names the action a click will perform, not the present state: a maximised window offers to
// restore.
QString maximiseName(bool isMaximized) {
    return isMaximized ? QStringLiteral("Восстановить") : QStringLiteral("Развернуть");
}

} // namespace

WindowControlButton::WindowControlButton(char32_t glyph, int glyphSize, const QColor &color,
                                         QWidget *parent)
    : FocusableButton(parent)
    , _glyph(glyph)
    , _glyphSize(glyphSize)
    , _color(color) {
    // The painter starts with the widget's font, so paintEvent() can draw the glyph without
    // setting one.
    setFont(Icons::font(glyphSize));
    setAttribute(Qt::WA_Hover);
    // A click on a window button leaves the keyboard focus in the screen's fields.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WindowControlButton::setGlyph(char32_t glyph) {
    _glyph = glyph;
    update();
}

// The glyph's square plus padding on both sides, matching the rectangle paintEvent() draws the
// glyph in.
QSize WindowControlButton::sizeHint() const {
    return QSize(_glyphSize + 2 * paddingX, _glyphSize + 2 * paddingY);
}

void WindowControlButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Pressed is tested first, since a pressed button is usually under the pointer too and would
    // otherwise show the weaker hover fill.
    if (isDown())
        painter.fillRect(rect(), Theme::withOpacity(_color, 0.3));
    else if (underMouse())
        painter.fillRect(rect(), Theme::withOpacity(_color, 0.2));
    painter.setPen(_color);
    painter.drawText(QRect(paddingX, paddingY, _glyphSize, _glyphSize), Qt::AlignCenter,
                     Icons::text(_glyph));
    if (showsFocusMark())
        paintFocusMark(painter, rect().adjusted(2, 2, -2, -2));
}

WindowControlButtons::WindowControlButtons(QWidget *parent)
    : QWidget(parent) {
    _minimise = new WindowControlButton(Icons::minimise, 18, Theme::terminalGreen, this);
    _minimise->setAccessibleName(QStringLiteral("Свернуть"));
    // This glyph and name last only until the first show, when _init() sets both from the real
    // window state.
    _maximise = new WindowControlButton(Icons::restore, 16, Theme::cyan, this);
    _maximise->setAccessibleName(maximiseName(_isMaximized));
    _close = new WindowControlButton(Icons::close, 18, Theme::alarmRed, this);
    _close->setAccessibleName(QStringLiteral("Закрыть"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, trailingGap, 0);
    row->setSpacing(0);
    row->addWidget(_minimise);
    row->addWidget(_maximise);
    row->addWidget(_close);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(_minimise, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(_maximise, &QAbstractButton::clicked, this, [this] { toggleMaximized(window()); });
    connect(_close, &QAbstractButton::clicked, this, [this] { window()->close(); });
}

void WindowControlButtons::toggleMaximized(QWidget *window) {
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

// True in the trailing gap only while the window is maximised or full-screen, so that a pointer
// pushed against the screen's right edge still hits the close button.
bool WindowControlButtons::_isBeyondClose(QPointF point) const {
    const QWidget *shown = window();
    return (shown->isMaximized() || shown->isFullScreen()) && rect().contains(point.toPoint()) &&
           point.x() > _close->geometry().right();
}

void WindowControlButtons::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !_isBeyondClose(event->position()))
        return QWidget::mousePressEvent(event);
    // Remembers that the press began in the gap, so the release is matched to it; the button is
    // shown as pressed meanwhile.
    _closePressedBeyond = true;
    _close->setDown(true);
}

void WindowControlButtons::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !_closePressedBeyond)
        return QWidget::mouseReleaseEvent(event);
    // Press state is cleared before click(), which closes the window. Releasing anywhere outside
    // the gap cancels the press without closing.
    _closePressedBeyond = false;
    _close->setDown(false);
    if (_isBeyondClose(event->position()))
        _close->click();
}

void WindowControlButtons::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Listening comes first because _init() reads the window that _listen() stores. The state is
    // then read afresh, as changes made while the row was hidden went unseen.
    _listen();
    _init();
}

void WindowControlButtons::hideEvent(QHideEvent *event) {
    _stopListening();
    QWidget::hideEvent(event);
}

// Safe to repeat: the same window is left alone, and after a move to another window the filter is
// taken off the old one first.
void WindowControlButtons::_listen() {
    if (_window == window())
        return;
    _stopListening();
    _window = window();
    _window->installEventFilter(this);
}

void WindowControlButtons::_stopListening() {
    if (_window)
        _window->removeEventFilter(this);
    _window = nullptr;
}

void WindowControlButtons::_init() {
    if (_window)
        _setMaximized(_window->isMaximized());
}

bool WindowControlButtons::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _window && event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates state = _window->windowState();
        // Minimising keeps the maximised flag of the state it left; it is not an un-maximise.
        if (!(state & Qt::WindowMinimized))
            _setMaximized(state & Qt::WindowMaximized);
    }
    return QWidget::eventFilter(watched, event);
}

void WindowControlButtons::_setMaximized(bool isMaximized) {
    _isMaximized = isMaximized;
    _maximise->setGlyph(isMaximized ? Icons::restore : Icons::maximise);
    _maximise->setAccessibleName(maximiseName(isMaximized));
}
