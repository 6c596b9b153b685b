#pragma once

#include <memory>

#include <windows.h>

// What a folder open to this process's user alone is made with: a protected access list of one
// entry, full access for that user, inherited by all the folder will hold. A folder made in the
// user's temporary folder would otherwise inherit whatever that grants others (administrators,
// services).
class OwnerOnlyAccess {
public:
    OwnerOnlyAccess();
    ~OwnerOnlyAccess();
    OwnerOnlyAccess(const OwnerOnlyAccess &) = delete;
    OwnerOnlyAccess &operator=(const OwnerOnlyAccess &) = delete;

    // Null when the user or the list could not be had.
    SECURITY_ATTRIBUTES *attributes() { return _list ? &_attributes : nullptr; }
    const SECURITY_DESCRIPTOR &descriptor() const { return _descriptor; }
    PSID user() const;

private:
    std::unique_ptr<BYTE[]> _user;
    PACL _list = nullptr;
    SECURITY_DESCRIPTOR _descriptor = {};
    SECURITY_ATTRIBUTES _attributes = {};
};
