#pragma once

#include <QByteArray>
#include <QString>

// The boot's status line, bar share and updating flag as one announcement left them.
struct BootStep {
    QString status;
    double progress;
    bool isUpdating;
    bool operator==(const BootStep &) const = default;
};

inline QString describe(const BootStep &step) {
    return QStringLiteral("{%1, %2, %3}")
        .arg(step.status)
        .arg(step.progress)
        .arg(step.isUpdating ? "updating" : "not updating");
}

// What QCOMPARE prints for a step.
inline char *toString(const BootStep &step) {
    return qstrdup(describe(step).toUtf8().constData());
}
