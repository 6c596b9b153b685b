/*
 * Keeps the state the gallery shares, namely the registered areas, the clock and the window size,
 * and helps shots set up their widgets. Areas add themselves while static objects are constructed,
 * before main runs. The clock must be set before galleryClock() is called, since that dereferences
 * a pointer which starts null.
 */
#include "gallery.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "kit/theme.h"

namespace {

// The list is built on the first call, so an area in another source file can register during
// static initialisation, whichever file is initialised first.
QList<const GalleryArea *> &registry() {
    static QList<const GalleryArea *> areas;
    return areas;
}

ManualClock *&chosenClock() {
    static ManualClock *clock = nullptr;
    return clock;
}

QSize &chosenWindowSize() {
    static QSize size(1280, 720);
    return size;
}

} // namespace

ManualClock &galleryClock() {
    return *chosenClock();
}

void setGalleryClock(ManualClock &clock) {
    chosenClock() = &clock;
}

QSize windowSize() {
    return chosenWindowSize();
}

void setWindowSize(QSize size) {
    chosenWindowSize() = size;
}

GalleryArea::GalleryArea(QString name, Shots shots)
    : _name(std::move(name))
    , _shots(std::move(shots)) {
    registry().append(this);
}

QList<const GalleryArea *> GalleryArea::all() {
    QList<const GalleryArea *> areas = registry();
    std::sort(areas.begin(), areas.end(),
              [](const GalleryArea *a, const GalleryArea *b) { return a->name() < b->name(); });
    return areas;
}

void fillBackground(QWidget *widget, const QColor &color) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QWidget *onStage(QWidget *component, int margin) {
    auto *stage = new QWidget;
    fillBackground(stage, Theme::screenBlack);
    auto *column = new QVBoxLayout(stage);
    column->setContentsMargins(margin, margin, margin, margin);
    column->addWidget(component);
    column->addStretch(1);
    return stage;
}
