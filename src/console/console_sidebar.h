#pragma once

#include <QWidget>

class QScrollArea;

// The console's left column, 280 wide, on sidebar black with a faint right border: a blank strip
// that keeps the header clear of the title bar, the header, the menu scrolling in all remaining
// height, and the log-out control at the bottom.
class ConsoleSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 280;
    static constexpr int titleBarClearance = 50;

    // Takes ownership of the three parts.
    ConsoleSidebar(QWidget *header, QWidget *menu, QWidget *footer, QWidget *parent = nullptr);

    QScrollArea *menuArea() const { return _menuArea; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScrollArea *_menuArea = nullptr;
};
