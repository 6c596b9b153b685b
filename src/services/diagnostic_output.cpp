#include "services/diagnostic_output.h"

#include <cstdio>

namespace {

DiagnosticSink &installedSink() {
    static DiagnosticSink sink;
    return sink;
}

} // namespace

void printDiagnosticLine(const QString &line) {
    if (const DiagnosticSink &sink = installedSink()) {
        sink(line);
        return;
    }
    // One write per line, flushed at once: lines never interleave with other output, and the last
    // ones are not lost when the process ends right after them.
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void setDiagnosticSink(DiagnosticSink sink) {
    installedSink() = std::move(sink);
}
