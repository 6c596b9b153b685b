/*
 * Lays out, measures and draws one menu row, and moves the keyboard focus between rows.
 * geometryFor() is the single source of positions: painting uses its rectangles, and the height
 * and width calculations start from them, so what is measured matches what is drawn. The height
 * follows the width because the label wraps, so a change of width or of label weight has to reach
 * the layout again. The locked state comes from two constant levels, which lets the constructor
 * settle enabling and cursor once.
 */
#include "kit/sidebar_item.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

#include "kit/emoji_icon.h"
#include "kit/icons.h"
#include "kit/ink_overlay.h"
#include "kit/theme.h"
#include "kit/width_following.h"
#include "kit/wrapped_text.h"

namespace {

constexpr int emojiSize = 14;
constexpr int lockSize = 14;
constexpr int labelSize = 12;

} // namespace

SidebarItem::SidebarItem(const QString &icon, const QString &label, bool isActive,
                         int requiredLevel, int userLevel, QWidget *parent)
    : FocusableButton(parent)
    , _icon(icon)
    , _isActive(isActive)
    , _requiredLevel(requiredLevel)
    , _userLevel(userLevel) {
    setText(label);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A locked entry accepts no taps and shows no ink; screen readers announce it unavailable.
    setEnabled(!isLocked());
    if (!isLocked())
        setCursor(Qt::PointingHandCursor);
}

void SidebarItem::drawIconAhead(const QString &icon, qreal devicePixelRatio) {
    EmojiIcon::of(icon, emojiSize).drawAhead(devicePixelRatio);
}

// Returns early when nothing changes, which spares the layout a new pass.
void SidebarItem::setActive(bool isActive) {
    if (_isActive == isActive)
        return;
    _isActive = isActive;
    updateGeometry(); // the bold label may wrap differently
    update();
}

QFont SidebarItem::_labelFont() const {
    return Theme::font(labelSize, _isActive ? Theme::Weight::bold : Theme::Weight::regular);
}

// With a 14-wide icon in an unlocked row 250 wide, the icon starts at 22, the label at 51 and ends
// at 230, so it is 179 wide. A locked row gives 14 of that to the lock, leaving 165.
SidebarItem::Geometry SidebarItem::geometryFor(QSize size) const {
    const QSize iconSize = EmojiIcon::of(_icon, emojiSize).size();
    const int left = barWidth + paddingX;
    const int right = size.width() - paddingX;
    const int iconWidth = iconSize.width();
    const int lockWidth = isLocked() ? lockSize : 0;
    const int labelLeft = left + iconWidth + iconGap;
    const int centre = size.height() / 2;

    Geometry g;
    g.icon = QRect(left, centre - iconSize.height() / 2, iconWidth, iconSize.height());
    // Clamped to zero, since a row narrower than its fixed parts would otherwise give a negative
    // size.
    g.label = QRect(labelLeft, paddingY, std::max(0, right - lockWidth - labelLeft),
                    std::max(0, size.height() - 2 * paddingY));
    if (isLocked())
        g.lock = QRect(right - lockSize, centre - lockSize / 2, lockSize, lockSize);
    return g;
}

int SidebarItem::_contentHeight(int width) const {
    // Height 0 is enough here: only the label's width and the icon's height are read, and neither
    // depends on the row's height.
    const Geometry g = geometryFor(QSize(width, 0));
    const int label = WrappedText::height(_labelFont(), text(), g.label.width());
    return std::max({g.icon.height(), label, isLocked() ? lockSize : 0});
}

int SidebarItem::heightForWidth(int width) const {
    return _contentHeight(width) + 2 * paddingY;
}

// The inverse of geometryFor(): a row this wide leaves exactly labelWidth for the label. With a
// 14-wide icon, no lock and a label of 100, that is 51 + 100 + 20 = 171.
int SidebarItem::_widthWithLabel(int labelWidth) const {
    return geometryFor(QSize(0, 0)).label.left() + labelWidth + paddingX +
           (isLocked() ? lockSize : 0);
}

QSize SidebarItem::sizeHint() const {
    // Rounded up, because a label even a fraction too narrow could wrap its last word.
    const int label = int(std::ceil(QFontMetricsF(_labelFont()).horizontalAdvance(text())));
    return WidthFollowing::hint(this, _widthWithLabel(label));
}

QSize SidebarItem::minimumSizeHint() const {
    return WidthFollowing::minimum(this, _widthWithLabel(0), sizeHint().width());
}

void SidebarItem::resizeEvent(QResizeEvent *event) {
    FocusableButton::resizeEvent(event);
    WidthFollowing::afterResize(this);
}

void SidebarItem::keyPressEvent(QKeyEvent *event) {
    // Both arrows are consumed even when no other entry can take the focus.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        _focusNeighbour(event->key() == Qt::Key_Down);
        return;
    }
    FocusableButton::keyPressEvent(event);
}

// Walks the chain until it returns to this entry, so a menu without another usable entry leaves
// the focus where it is.
void SidebarItem::_focusNeighbour(bool below) {
    // The focus chain runs through the menu in the order of its entries and comes round again.
    for (QWidget *w = below ? nextInFocusChain() : previousInFocusChain(); w != this;
         w = below ? w->nextInFocusChain() : w->previousInFocusChain()) {
        auto *item = qobject_cast<SidebarItem *>(w);
        // The chain also holds widgets outside this menu; a shared parent is what marks an entry
        // as belonging to it.
        if (!item || item->parentWidget() != parentWidget() || !item->isEnabled() ||
            !item->isVisible())
            continue;
        item->setFocus(below ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Scrolls the nearest enclosing scroll area only, so that a focused entry outside the
        // visible part comes into view.
        for (QWidget *above = parentWidget(); above; above = above->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(above)) {
                scroll->ensureWidgetVisible(item, 0, 0);
                break;
            }
        return;
    }
}

void SidebarItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Set before anything is drawn, so it dims every part that follows, the red lock included.
    if (isLocked())
        painter.setOpacity(0.3);
    if (_isActive) {
        painter.fillRect(rect(), Theme::withOpacity(Theme::cyan, 0.05));
        painter.fillRect(QRect(0, 0, barWidth, height()), Theme::cyan);
    }
    // Comes after the active background and before icon and label, so the wash tints the row but
    // not its contents.
    InkOverlay::paint(painter, rect(), *this);

    const Geometry g = geometryFor(size());
    painter.setPen(Theme::terminalGreen);
    EmojiIcon::of(_icon, emojiSize).paint(painter, g.icon);

    painter.setPen(_isActive ? Theme::cyan : Theme::terminalGreen);
    WrappedText::paint(painter, g.label, _labelFont(), text(), Qt::AlignLeft);

    if (isLocked()) {
        painter.setFont(Icons::font(lockSize));
        painter.setPen(Theme::alarmRed);
        painter.drawText(g.lock, Qt::AlignCenter, Icons::text(Icons::locked));
    }
    if (showsFocusMark())
        paintFocusMark(painter, rect());
}
