#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// An exclusive lock of this user's, held while the object lives. The operating system drops it
// with the process however the process ends, so a client that crashed leaves nothing that blocks
// the next start, and no judging whether a holder is gone is needed.
class InstanceLock {
public:
    // Tries to take the lock at the path; held() says whether it was taken.
    explicit InstanceLock(const QString &path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    bool held() const { return _handle != notHeld; }

    // The folder of this user's alone where the lock and its socket live; nothing when there is
    // none (then the client runs without the guard).
    static std::optional<QString> userFolder();
    // Lets the process that holds the lock bring its window to the front when this one asks it
    // to, where the desktop gives that right only to the process in front.
    static void allowHolderToComeToFront();

private:
    static constexpr std::intptr_t notHeld = -1;
    // The open file (descriptor or handle) whose lock this process holds.
    std::intptr_t _handle = notHeld;
};
