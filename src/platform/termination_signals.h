#pragma once

#include <QObject>

// Turns the system's requests to end the process (SIGTERM and SIGINT; on Windows the console's
// control events) into a signal on the event loop's thread, so that the process can leave through
// its normal shutdown, where the download folder is removed, instead of dying mid-download. One
// object at a time; while none lives, the system's default actions apply.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested();
};
