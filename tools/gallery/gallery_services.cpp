/*
 * Builds the services the screens run on, one client per base URL, with the storage, the platform
 * and the gallery's clock shared between them. A client is made on first request and kept until
 * exit, so returned references stay valid. setGalleryClock() must come first.
 */
#include "gallery_services.h"

#include <map>
#include <memory>

#include "core/manual_clock.h"
#include "gallery.h"
#include "services/keychain_backend.h"
#include "services/services.h"

namespace {

SecureStorage &storage() {
    static SecureStorage keychain(std::make_unique<KeychainBackend>());
    return keychain;
}

Platform &platform() {
    static PackageManagedPlatform packageManaged;
    return packageManaged;
}

struct Client {
    explicit Client(const QString &baseUrl)
        : api(baseUrl) {}

    // Must stay declared before services, whose initialiser uses it: members are initialised in
    // declaration order.
    ApiService api;
    Services services{api, storage(), platform(), galleryClock()};
};

} // namespace

Services &galleryServices() {
    return galleryServicesAt(ApiService::builtInBaseUrl());
}

Services &galleryServicesAt(const QString &baseUrl) {
    static std::map<QString, std::unique_ptr<Client>> clients;
    std::unique_ptr<Client> &client = clients[baseUrl];
    if (!client)
        client = std::make_unique<Client>(baseUrl);
    return client->services;
}
