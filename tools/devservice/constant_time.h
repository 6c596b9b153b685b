#pragma once

#include <QByteArray>

// Compares without stopping at the first difference, so that the time taken reveals nothing
// about how much of a secret a guess got right.
inline bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
