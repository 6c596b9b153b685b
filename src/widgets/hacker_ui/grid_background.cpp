#include "widgets/hacker_ui/grid_background.h"

#include <QPainter>
#include <QVBoxLayout>

#include "theme.h"

GridBackground::GridBackground(double opacity, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , _opacity(opacity) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (child) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
    }
}

void GridBackground::paintGrid(QPainter &painter, QSizeF size, double opacity) {
    // A zero-wide or zero-high area has only zero-length lines: nothing to see.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    painter.save();
    // The lines lie on whole pixels, so each covers exactly one pixel row or column at the full
    // line alpha instead of two half-covered ones.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(
        QPen(Theme::withOpacity(Theme::terminalGreen, opacity), 1.0, Qt::SolidLine, Qt::FlatCap));
    for (int x = 0; x < size.width(); x += pitch)
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    for (int y = 0; y < size.height(); y += pitch)
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    painter.restore();
}

void GridBackground::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintGrid(painter, size(), _opacity);
}
