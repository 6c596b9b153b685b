#pragma once

#include <chrono>

#include "kit/plain_label.h"

class QTimer;

// A transient notice at the bottom of the window. It belongs to the window, so it outlives
// the dialog or screen that raised it.
class NoticeBar : public PlainLabel {
    Q_OBJECT
public:
    explicit NoticeBar(QWidget *window);

    void showFor(const QString &text, std::chrono::milliseconds duration);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QTimer *_hideTimer;
};
