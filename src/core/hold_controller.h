#pragma once

#include <QObject>

#include <chrono>

class QVariantAnimation;

// The value behind a hold-to-confirm control, between 0 and 1. It runs linearly towards 1 or back
// towards 0 from wherever it stands, at the rate of one full run per fullRun, and stops at the
// end it runs to.
class HoldController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds fullRun{2000};

    explicit HoldController(QObject *parent = nullptr);

    double value() const { return _value; }
    bool isRunning() const;

    void forward() { _runTo(1); }
    void reverse() { _runTo(0); }
    // Stops any run and puts the value there.
    void setValue(double value);

    // The run under way (tests drive it by setting its current time).
    QVariantAnimation *animation() const { return _run; }

signals:
    // On every frame of a run, the first one as the run starts, and when the value is set.
    void valueChanged(double value);

private:
    void _runTo(double target);

    QVariantAnimation *_run = nullptr;
    double _value = 0;
    bool _preparing = false;
};
