#pragma once

#include <QObject>

#include <thread>

class QWidget;

// Faults in a shown window's backing store on another core while the window manager maps the
// window. The first paint writes every pixel of that fresh memory, and taking its page faults one
// at a time held up the main thread, which would otherwise sit idle until the window is exposed.
// The work is joined before anything can paint into the store or change it: at the window's first
// expose, resize, update or paint.
class BackingStoreWarmUp : public QObject {
public:
    // Call after `window.show()`. Does nothing but on X11 (and Qt's offscreen platform), where the
    // store is one plain picture in memory.
    explicit BackingStoreWarmUp(QWidget &window);
    ~BackingStoreWarmUp() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _finish();

    std::jthread _touching;
};
