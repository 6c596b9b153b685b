#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

// The toolkit's standard page transition, drawn over the window while one screen replaces
// another: the new screen fades and zooms in over a still picture of the old one. It paints
// pictures only and lets every input event through to the new screen beneath it, and it deletes
// itself once the new screen has fully arrived, so nothing is left running afterwards.
class PageTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration{300};
    // The new screen's scale when it starts to appear.
    static constexpr double startScale = 0.85;

    PageTransition(const QPixmap &oldScreen, QWidget *window);

    // The screen that fades in. It may come after the transition has set out, as long as it
    // comes before the transition's first step.
    void setNewScreen(QWidget *screen);

    // Stops the transition where it stands at the given progress (for pictures of it).
    void freezeAt(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _setProgress(double progress);
    void _takeNewPicture();

    QPixmap _oldScreen;
    QPointer<QWidget> _newScreenWidget;
    QPixmap _newScreen; // taken before the new screen first shows through
    double _progress = 0;
    QVariantAnimation *_animation = nullptr;
};
