#pragma once

#include <QString>

struct Services;

// What the gallery's screens run on: the desktop's keychain, a platform that installs nothing,
// the gallery's clock, and the client of the service this build names, where nothing is
// expected to answer.
Services &galleryServices();
// The same, with the client of the service at `baseUrl`: one for each address, made once.
Services &galleryServicesAt(const QString &baseUrl);
