#pragma once

#include <QString>
#include <functional>

// Diagnostic lines: whole lines on standard output, without levels or time stamps.
void printDiagnosticLine(const QString &line);

// Where diagnostic lines go instead of standard output (tests read them back); an empty sink
// restores standard output.
using DiagnosticSink = std::function<void(const QString &line)>;
void setDiagnosticSink(DiagnosticSink sink);
