#include "platform/instance_lock.h"

#include <QDir>
#include <QStandardPaths>

#include <windows.h>

// The file opened with no sharing at all: a second open fails until this handle is closed, which
// Windows does when the process ends.
InstanceLock::InstanceLock(const QString &path) {
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        _handle = reinterpret_cast<std::intptr_t>(file);
}

InstanceLock::~InstanceLock() {
    if (held())
        CloseHandle(reinterpret_cast<HANDLE>(_handle));
}

// The user's local application data, which other users cannot enter.
std::optional<QString> InstanceLock::userFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Drovik OS");
    QDir().mkpath(folder);
    return folder;
}

// Windows lets only the process in front raise a window; the later start is in front, so it
// hands that right on before it knocks.
void InstanceLock::allowHolderToComeToFront() {
    AllowSetForegroundWindow(ASFW_ANY);
}
