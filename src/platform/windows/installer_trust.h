#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include <windows.h>

// A file open for reading that nobody may write to while the handle lives; with
// `Sharing::readOnly` nobody may rename or delete it either.
class HeldFile {
public:
    enum class Sharing { readAndDelete, readOnly };

    HeldFile() = default;
    HeldFile(const QString &path, Sharing sharing);
    ~HeldFile() { close(); }
    HeldFile(HeldFile &&other) noexcept;
    HeldFile &operator=(HeldFile &&other) noexcept;
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    bool isOpen() const { return _handle != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return _handle; }
    // Whether both handles are open on one and the same file (volume and file index).
    bool isSameFileAs(const HeldFile &other) const;
    void close();

private:
    struct Identity {
        DWORD volumeSerialNumber = 0;
        DWORD fileIndexHigh = 0;
        DWORD fileIndexLow = 0;
        bool operator==(const Identity &) const = default;
    };

    HANDLE _handle = INVALID_HANDLE_VALUE;
    // Read when the file is opened: Wine reports volume 0 for a handle whose file was renamed
    // since, as the download renames the checked installer.
    std::optional<Identity> _identity;
};

// What each of the three parts of the installer check said.
struct TrustVerdict {
    static constexpr DWORD chainNotRead = 0xffffffff;

    LONG winVerifyTrust = -1;              // WinVerifyTrust's return value; 0: passed
    DWORD chainErrorStatus = chainNotRead; // the signer chain's TrustStatus.dwErrorStatus
    QByteArray signerSha256;               // of the signer certificate, empty when none was read

    // All three hold: WinVerifyTrust passed, the chain has no error, the signer is the pinned
    // one (any signer when no pin is given).
    bool passes(const QString &pinnedSha256Hex) const;
    bool isPinnedSigner(const QString &pinnedSha256Hex) const;
    // What each part said, in one line: why an installer was refused.
    QString description(const QString &pinnedSha256Hex) const;
};

// Checks the file's Authenticode signature through the open handle with Windows' own trust,
// revocation checked for the whole chain as far as the system can.
TrustVerdict checkInstallerTrust(const QString &path, const HeldFile &file);
