#pragma once

#include <QWidget>

class QVariantAnimation;

// A dialog over the whole window, title bar included, on a black 85% backdrop that ignores
// clicks. It fades in on creation and fades out (then deletes itself) on dismiss(); it keeps
// taking the clicks meant for what lies beneath until it has faded out.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 300;

    ModalOverlay(QWidget *dialog, QWidget *window);

    QWidget *dialog() const { return _dialog; }
    void dismiss();
    bool isDismissing() const { return _dismissing; }

signals:
    // The fade-out has ended; the overlay is deleted next.
    void faded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fade(double from, double to);

    QWidget *_dialog;
    QVariantAnimation *_fade = nullptr;
    bool _dismissing = false;
};
