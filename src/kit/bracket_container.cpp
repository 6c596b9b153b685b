/*
 * Draws corner marks at the edges of the frame and a dark fill behind the child. _contentSize()
 * decides the child's size for a given frame width and panelRect() adds the inset; the frame's
 * height, the child's placement and the fill all build on these, so they stay in step. A resize or
 * a layout request from the child places it again, and each placement asks for a repaint.
 */
#include "kit/bracket_container.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

#include <cmath>

#include "kit/device_pixels.h"
#include "kit/theme.h"
#include "kit/width_following.h"

namespace {

// Whether a widget asks for all the width it is offered, by its own policy or its layout's.
bool expandsHorizontally(const QWidget *widget) {
    const QSizePolicy policy = widget->sizePolicy();
    if (policy.expandingDirections() & Qt::Horizontal)
        return true;
    // An expanding layout counts only if the widget's own policy lets it grow, so a Fixed widget
    // keeps its hinted width.
    return (policy.horizontalPolicy() & QSizePolicy::GrowFlag) && widget->layout() &&
           (widget->layout()->expandingDirections() & Qt::Horizontal);
}

// One corner mark: two strokes meeting at the corner, drawn inside its 25x25 box.
void paintCornerBracket(QPainter &painter, const QColor &color, QPoint corner, bool isTop,
                        bool isLeft) {
    const int size = BracketContainer::markSize;
    const int stroke = BracketContainer::strokeWidth;
    // `corner` is the outer point of the frame: a right-hand mark at x = 300 gets a box from 275
    // to 300.
    const QRectF box(isLeft ? corner.x() : corner.x() - size,
                     isTop ? corner.y() : corner.y() - size, size, size);
    // Snapping to whole device pixels keeps the strokes sharp and equally thick at fractional
    // scale factors.
    const DevicePixels pixels(painter);
    painter.fillRect(isTop ? pixels.topSide(box, stroke) : pixels.bottomSide(box, stroke), color);
    painter.fillRect(isLeft ? pixels.leftSide(box, stroke) : pixels.rightSide(box, stroke), color);
}

} // namespace

BracketContainer::BracketContainer(QWidget *child, double width, const QColor &color,
                                   QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _width(width)
    , _color(color) {
    if (_child)
        _child->setParent(this);
    QSizePolicy policy(_fixedWidth() ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                       QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (_fixedWidth())
        setFixedWidth(int(std::lround(_width)));
}

void BracketContainer::setColor(const QColor &color) {
    _color = color;
    update();
}

QSize BracketContainer::_contentSize(int frameWidth) const {
    // A child that has not been shown yet also carries the hidden flag, so only one hidden by an
    // explicit call counts as absent. The panel then shrinks to its insets, 84 by 84.
    const bool explicitlyHidden = _child && _child->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
                                  _child->testAttribute(Qt::WA_WState_Hidden);
    if (!_child || explicitlyHidden)
        return QSize(0, 0);
    const int room = std::max(0, frameWidth - 2 * inset);
    const QSize hint = _child->sizeHint().expandedTo(_child->minimumSizeHint());
    // A frame of 400 leaves room for 316: a child that hints 200 gets 200 and a panel of 284,
    // while one that hints 500 gets 316.
    int width = expandsHorizontally(_child) ? room : std::min(std::max(0, hint.width()), room);
    width = std::min(width, _child->maximumWidth());
    // The minimum is itself capped by the room, so a child demanding 350 still gets 316 in that
    // frame.
    width = std::max(width, std::min(_child->minimumWidth(), room));
    int height = _child->hasHeightForWidth() ? _child->heightForWidth(width) : hint.height();
    height = std::clamp(std::max(0, height), _child->minimumHeight(), _child->maximumHeight());
    return QSize(width, height);
}

QRect BracketContainer::panelRect(int frameWidth) const {
    const QSize content = _contentSize(frameWidth);
    return QRect(0, 0, content.width() + 2 * inset, content.height() + 2 * inset);
}

int BracketContainer::heightForWidth(int width) const {
    return panelRect(width).height();
}

int BracketContainer::_naturalWidth() const {
    // Infinity has no integer value, so the width may be rounded only behind this check.
    if (_fixedWidth())
        return int(std::lround(_width));
    const QSize hint = _child ? _child->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    return hint.width() + 2 * inset;
}

QSize BracketContainer::sizeHint() const {
    if (_fixedWidth())
        return QSize(_naturalWidth(), heightForWidth(_naturalWidth()));
    return WidthFollowing::hint(this, _naturalWidth());
}

QSize BracketContainer::minimumSizeHint() const {
    if (_fixedWidth())
        return sizeHint();
    // An open-width frame passes on the child's minimum plus 84 as its least width; a fixed one
    // reports its full size instead.
    const int childMinimum = _child ? std::max(0, _child->minimumSizeHint().width()) : 0;
    return WidthFollowing::minimum(this, childMinimum + 2 * inset, _naturalWidth());
}

bool BracketContainer::event(QEvent *event) {
    // A child whose size hint changed posts this to its parent when the parent has no layout.
    if (event->type() == QEvent::LayoutRequest) {
        // The parent's layout learns of the new hint here, but it may leave the frame's size
        // unchanged and then no resize event follows, so the child is also placed directly.
        updateGeometry();
        _placeChild();
    }
    return QWidget::event(event);
}

void BracketContainer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    WidthFollowing::afterResize(this);
    _placeChild();
}

void BracketContainer::_placeChild() {
    if (_child)
        _child->setGeometry(QRect(QPoint(inset, inset), _contentSize(width())));
    // The panel can change its size while the frame keeps its own, so the fill must be repainted
    // even without a resize.
    update();
}

void BracketContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect frame = rect();
    // The fill first: at a fractional scale factor its edge can reach into a mark's stroke.
    const QRect panel = panelRect(width()).intersected(frame);
    // Taking the margin off all round leaves the 2 px the strokes need.
    painter.fillRect(panel.adjusted(margin, margin, -margin, -margin),
                     Theme::withOpacity(Theme::black, 0.9));
    constexpr bool top = true, bottom = false, left = true, right = false;
    paintCornerBracket(painter, _color, frame.topLeft(), top, left);
    // QRect::right() is one less than the outer edge: a frame 300 wide has right() = 299, and the
    // mark's corner belongs at 300.
    paintCornerBracket(painter, _color, QPoint(frame.right() + 1, 0), top, right);
    paintCornerBracket(painter, _color, QPoint(0, frame.bottom() + 1), bottom, left);
    paintCornerBracket(painter, _color, QPoint(frame.right() + 1, frame.bottom() + 1), bottom,
                       right);
}
