#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class ManualClock;
class QColor;
class QWidget;

// One picture of the gallery: a widget built from fixed sample data, shown offscreen at `size`
// (a width or height of 0: the one the widget asks for), optionally put into a state by `prepare`
// once it is shown, then grabbed to "<area>_<name>.png".
struct GalleryShot {
    QString name;
    QSize size;
    std::function<QWidget *()> build;
    std::function<void(QWidget *)> prepare = {};
};

// An area's shots. Each file of the gallery registers its area with a static instance:
//   static const GalleryArea area(QStringLiteral("kit"), [] { return QList<GalleryShot>{...}; });
class GalleryArea {
public:
    using Shots = std::function<QList<GalleryShot>()>;

    GalleryArea(QString name, Shots shots);

    QString name() const { return _name; }
    QList<GalleryShot> shots() const { return _shots(); }

    // Every registered area, sorted by name.
    static QList<const GalleryArea *> all();

private:
    QString _name;
    Shots _shots;
};

// The clock of the pictures' pauses and animations, made by main: it moves only when a picture
// moves it, so that each picture shows the same moment on every run, at no cost in real time.
ManualClock &galleryClock();
void setGalleryClock(ManualClock &clock);

// The size of the application window in the pictures of whole windows: 1280x720 unless chosen.
QSize windowSize();
void setWindowSize(QSize size);

// Fills the widget's background with a colour of the palette.
void fillBackground(QWidget *widget, const QColor &color);

// A component on the screen background, with a margin of 20 around it and the free space below.
QWidget *onStage(QWidget *component, int margin = 20);
