#pragma once

#include "core/console_menu.h"
#include "kit/focusable_button.h"

// One module entry of the console's menu, as wide as the sidebar: a 2-wide bar at the left edge,
// padding 20/12, the emoji `icon` (size 14), a gap of 15, then the label (size 12) taking the rest
// of the row and wrapping when long. Active: cyan bar, cyan 5% background, cyan bold label.
// Locked (userLevel < requiredLevel): everything at 30% with a red lock glyph at the right end,
// and the entry is disabled: no clicks, no ink. An unlocked entry emits clicked() when tapped, or
// on Space or Enter with the focus; Up and Down move the focus to the neighbouring unlocked entries
// of the same menu, round from the last to the first. Keyboard focus shows the focus mark around
// the row.
class SidebarItem : public FocusableButton {
    Q_OBJECT
public:
    static constexpr int barWidth = 2;
    static constexpr int paddingX = 20;
    static constexpr int paddingY = 12;
    static constexpr int iconGap = 15;

    SidebarItem(const QString &icon, const QString &label, bool isActive, int requiredLevel,
                int userLevel, QWidget *parent = nullptr);

    // Decodes an entry's emoji ahead of the first entry that shows it (see EmojiIcon).
    static void drawIconAhead(const QString &icon, qreal devicePixelRatio);

    QString icon() const { return _icon; }
    QString label() const { return text(); }
    bool isActive() const { return _isActive; }
    bool isLocked() const { return ConsoleMenu::isLocked(_requiredLevel, _userLevel); }
    void setActive(bool isActive);

    // Where the parts lie in a row of the given size (also what tests measure).
    struct Geometry {
        QRect icon;
        QRect label;
        QRect lock; // empty when not locked
    };
    Geometry geometryFor(QSize size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont _labelFont() const;
    int _contentHeight(int width) const;
    int _widthWithLabel(int labelWidth) const;
    void _focusNeighbour(bool below);

    const QString _icon;
    bool _isActive;
    const int _requiredLevel;
    const int _userLevel;
};
