/*
 * Fills whole 32-bit words from the system generator and copies out the bytes asked for.
 */
#include "random_bytes.h"

#include <QRandomGenerator>
#include <QVarLengthArray>

QByteArray randomBytes(qsizetype count) {
    // Rounds up to whole words: 5 bytes take 2 words, and the last 3 bytes are dropped.
    QVarLengthArray<quint32, 16> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), count);
}
