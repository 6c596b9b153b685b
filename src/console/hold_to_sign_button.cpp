/*
 * Draws the signing button and turns pointer and Space input into hold signals. Input handlers
 * feed one of two held flags through _setHeld(), which emits holdStarted() or holdEnded() only
 * when the combined state changes. The button does not advance the progress or change its look by
 * itself: the owner answers the signals through setProgress() and setLook(). The look then decides
 * the height, cursor, accessible description and painting, so a new look has to be handled in each
 * of those places.
 */
#include "console/hold_to_sign_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "kit/busy_indicator.h"
#include "kit/device_pixels.h"
#include "kit/focusable_button.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "kit/width_following.h"
#include "kit/wrapped_text.h"

namespace {

const QString idleText = QStringLiteral("[ ЗАЖМИТЕ КНОПКУ ДЛЯ ПОДТВЕРЖДЕНИЯ И ОТКАЗА ОТ ПРАВ ]");
const QString acceptedTitle = QStringLiteral("ДОСТУП РАЗРЕШЕН // КОНТРАКТ АКТИВЕН");
const QString acceptedNote =
    QStringLiteral("ВАША ЦИФРОВАЯ ПОДПИСЬ НАВСЕГДА ЗАФИКСИРОВАНА В ИЗОЛИРОВАННОМ ЯДРЕ");

constexpr int acceptedPaddingY = 20;
constexpr int acceptedPaddingX = 20;
constexpr int shieldSize = 40;
constexpr int captionPaddingX = 20;

// Widens the letter spacing from 2 to 5 at the same point where holdCaption() switches texts, so
// the font and the caption have to be asked for with the same progress.
QFont captionFont(double progress) {
    QFont font = Theme::font(16, Theme::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, progress > 0 ? 5 : 2);
    return font;
}

QFont titleFont() {
    QFont font = Theme::font(18, Theme::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    return font;
}

QFont noteFont() {
    return Theme::font(12);
}

} // namespace

// The look already starts as hold, so setLook() sees no change here and only settles the spinner
// and the cursor. That is why _describe() is called separately; without it the button would start
// with no accessible description.
HoldToSignButton::HoldToSignButton(QWidget *parent)
    : QWidget(parent)
    , _spinner(new BusyIndicator(BusyIndicator::Shape::circle, Theme::cyan, this)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Подпись соглашения"));
    _spinner->hide();
    setLook(Look::hold);
    _describe();
}

int HoldToSignButton::wholePercent(double progress) {
    return int(std::floor(progress * 100));
}

// Any progress above 0 selects the signing text, even while the percentage still rounds down:
// 0.004 reads 0%.
QString HoldToSignButton::holdCaption(double progress) {
    if (progress > 0)
        return QStringLiteral("[ ИДЕТ ФИКСАЦИЯ СИГНАТУРЫ... %1% ]").arg(wholePercent(progress));
    return idleText;
}

// Spinner and cursor are set on every call, the rest only on a change. The height depends on the
// look, hence updateGeometry(). The held flags stay untouched, so a hold begun in one look still
// ends with holdEnded() in another.
void HoldToSignButton::setLook(Look look) {
    const bool changed = look != _look;
    _look = look;
    _spinner->setVisible(look == Look::signing);
    setCursor(look == Look::hold ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (changed) {
        updateGeometry();
        _describe();
        update();
    }
}

// The value is kept in every look but repaints only the one that shows it; a later return to hold
// repaints through setLook() with the newest value.
void HoldToSignButton::setProgress(double progress) {
    if (progress == _progress)
        return;
    _progress = progress;
    if (_look == Look::hold)
        update();
}

void HoldToSignButton::_describe() {
    switch (_look) {
    case Look::hold:
        setAccessibleDescription(QStringLiteral(
            "Удерживайте кнопку мышью или клавишей Пробел, пока шкала не заполнится, чтобы "
            "принять соглашение"));
        break;
    case Look::signing:
        setAccessibleDescription(QStringLiteral("Подпись отправляется в ядро"));
        break;
    case Look::accepted:
        setAccessibleDescription(acceptedTitle);
        break;
    }
}

// Adds up the same steps that _paintAccepted() walks down, so the two must change together. The
// fixed part is 2 * (2 + 20) + 40 + 10 + 5 = 99, and the wrapped title and note come on top,
// measured in a room of width - 44.
int HoldToSignButton::_acceptedHeight(int width) const {
    const int room = std::max(1, width - 2 * (borderWidth + acceptedPaddingX));
    return 2 * (borderWidth + acceptedPaddingY) + shieldSize + 10 +
           WrappedText::height(titleFont(), acceptedTitle, room) + 5 +
           WrappedText::height(noteFont(), acceptedNote, room);
}

int HoldToSignButton::heightForWidth(int width) const {
    if (_look == Look::accepted)
        return _acceptedHeight(width);
    if (_look == Look::signing)
        return holdHeight;
    // A narrow button grows rather than cut its text; both captions are measured so that the
    // height does not jump when the hold starts.
    const int room = std::max(1, width - 2 * (borderWidth + captionPaddingX));
    const int text = std::max(WrappedText::height(captionFont(0), holdCaption(0), room),
                              WrappedText::height(captionFont(1), holdCaption(1), room));
    // The frame and 10 of air on both sides take 24, so the button outgrows its 70 once the
    // wrapped caption is higher than 46.
    return std::max(holdHeight, text + 2 * (borderWidth + 10));
}

QSize HoldToSignButton::sizeHint() const {
    const int natural = QFontMetrics(captionFont(0)).horizontalAdvance(idleText) +
                        2 * (borderWidth + captionPaddingX);
    return WidthFollowing::hint(this, natural);
}

QSize HoldToSignButton::minimumSizeHint() const {
    return WidthFollowing::minimum(this, 2 * (borderWidth + captionPaddingX) + shieldSize,
                                   sizeHint().width());
}

void HoldToSignButton::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // No layout manages the spinner, so it is centred by hand after each resize.
    _spinner->move(rect().center() - _spinner->rect().center());
    WidthFollowing::afterResize(this);
}

void HoldToSignButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (_look == Look::accepted) {
        _paintAccepted(painter);
        return;
    }
    const QRectF inner =
        QRectF(rect()).adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    if (_look == Look::hold) {
        // Limits the fill to the inside of the frame whatever the owner passes. At a width of 400
        // the inside is 396, so a progress of 0.25 fills 99.
        const double share = std::clamp(_progress, 0.0, 1.0);
        painter.fillRect(QRectF(inner.topLeft(), QSizeF(inner.width() * share, inner.height())),
                         Theme::withOpacity(Theme::cyan, 0.3));
        painter.setPen(Theme::cyan);
        WrappedText::paint(painter, inner.adjusted(captionPaddingX, 0, -captionPaddingX, 0),
                           captionFont(_progress), holdCaption(_progress), Qt::AlignHCenter);
        if (hasFocus() && _focusFromKeyboard) {
            // The inside starts at 2, so the extra 3.5 puts the pen's centre at 5.5, the middle of
            // a pixel, and the 1 px line is not split over two.
            painter.setPen(QPen(Theme::withOpacity(Theme::cyan, 0.5), 1, Qt::DotLine));
            painter.drawRect(inner.adjusted(3.5, 3.5, -3.5, -3.5));
        }
    }
    DevicePixels(painter).fillFrame(painter, rect(), borderWidth, Theme::cyan);
}

// Walks y from the top: the shield at 22, the title at 72, the note 5 below the title's measured
// height. Together with the bottom padding this fills exactly what _acceptedHeight() reports.
void HoldToSignButton::_paintAccepted(QPainter &painter) {
    painter.fillRect(rect(), Theme::withOpacity(Theme::terminalGreen, 0.05));
    DevicePixels(painter).fillFrame(painter, rect(), borderWidth, Theme::terminalGreen);
    painter.setPen(Theme::terminalGreen);

    const int left = borderWidth + acceptedPaddingX;
    const int room = std::max(1, width() - 2 * left);
    int y = borderWidth + acceptedPaddingY;
    painter.setFont(Icons::font(shieldSize));
    painter.drawText(QRect(0, y, width(), shieldSize), Qt::AlignCenter,
                     Icons::text(Icons::contractAccepted));
    y += shieldSize + 10;
    const int titleHeight = WrappedText::height(titleFont(), acceptedTitle, room);
    WrappedText::paint(painter, QRectF(left, y, room, titleHeight), titleFont(), acceptedTitle,
                       Qt::AlignHCenter);
    y += titleHeight + 5;
    painter.setPen(Theme::darkGreen);
    // The note's own block: given the room down to the bottom edge, the block would be centred
    // in it and sit lower than the gap above it says.
    const int noteHeight = WrappedText::height(noteFont(), acceptedNote, room);
    WrappedText::paint(painter, QRectF(left, y, room, noteHeight), noteFont(), acceptedNote,
                       Qt::AlignHCenter);
}

// `source` is one of the two held flags. Comparing isHeld() before and after joins them into one
// hold: with the pointer down, pressing Space emits nothing, releasing the pointer emits nothing,
// and releasing Space emits holdEnded(). Repeating a state is harmless, so callers need not check
// first. The flag is stored before the signal, so slots already see the new isHeld().
void HoldToSignButton::_setHeld(bool &source, Press press) {
    const bool wasHeld = isHeld();
    source = press == Press::down;
    if (isHeld() == wasHeld)
        return;
    if (isHeld())
        emit holdStarted();
    else
        emit holdEnded();
}

void HoldToSignButton::mousePressEvent(QMouseEvent *event) {
    // A click on a button that already has the focus brings no focus event, so the outline has to
    // be dropped here.
    if (_focusFromKeyboard) {
        _focusFromKeyboard = false;
        update();
    }
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _setHeld(_pointerHeld, Press::down);
}

void HoldToSignButton::mouseMoveEvent(QMouseEvent *event) {
    // Leaving the button abandons the press.
    if (_pointerHeld && !rect().contains(event->position().toPoint()))
        _setHeld(_pointerHeld, Press::up);
}

void HoldToSignButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // After a drag off the button the flag is already up, so this release does not emit a second
    // holdEnded().
    _setHeld(_pointerHeld, Press::up);
}

void HoldToSignButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    if (!event->isAutoRepeat())
        _setHeld(_spaceHeld, Press::down);
}

// Unlike the press, the release ignores modifiers: a Shift pressed during the hold must not keep
// it from ending.
void HoldToSignButton::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_Space)
        return QWidget::keyReleaseEvent(event);
    // Held keys repeat as release and press pairs; only the real release ends the hold.
    if (!event->isAutoRepeat())
        _setHeld(_spaceHeld, Press::up);
}

void HoldToSignButton::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    _focusFromKeyboard = FocusableButton::isKeyboardFocus(event->reason());
    update();
}

void HoldToSignButton::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    _focusFromKeyboard = false;
    // The release of Space goes to whichever widget has the focus by then, so the key's hold has
    // to end here or it would never end. A pointer hold does not depend on the focus and goes on.
    _setHeld(_spaceHeld, Press::up);
    update();
}

// A hidden button may miss the release, so both sources are let go. Even when both were held,
// holdEnded() is emitted once, by the second call.
void HoldToSignButton::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _setHeld(_pointerHeld, Press::up);
    _setHeld(_spaceHeld, Press::up);
}
