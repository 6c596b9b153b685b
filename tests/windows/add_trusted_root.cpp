// Adds a certificate (PEM or DER) to the current user's trusted roots, as an administrator's
// `certutil -user -addstore Root` would: through the system store, which Windows and Wine keep
// in the registry, so every later process's chain engine trusts it.
// Usage: add_trusted_root.exe CERTIFICATE-FILE
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<BYTE> readFile(const wchar_t *path) {
    std::vector<BYTE> bytes;
    if (FILE *file = _wfopen(path, L"rb")) {
        BYTE chunk[4096];
        for (size_t read; (read = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + read);
        std::fclose(file);
    }
    return bytes;
}

// The DER form of a PEM file; a file that is no PEM is taken as DER already.
std::vector<BYTE> derOf(const std::vector<BYTE> &file) {
    DWORD size = 0;
    const auto *text = reinterpret_cast<const char *>(file.data());
    if (!CryptStringToBinaryA(text, DWORD(file.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr))
        return file;
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(text, DWORD(file.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                         nullptr, nullptr);
    return der;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 2) {
        std::fputs("usage: add_trusted_root.exe CERTIFICATE-FILE\n", stderr);
        return 2;
    }
    const std::vector<BYTE> der = derOf(readFile(argv[1]));
    HCERTSTORE roots =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    const bool added = roots && CertAddEncodedCertificateToStore(
                                    roots, X509_ASN_ENCODING, der.data(), DWORD(der.size()),
                                    CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (!added)
        std::fprintf(stderr, "add_trusted_root: not added (error 0x%lx)\n", GetLastError());
    if (roots)
        CertCloseStore(roots, 0);
    return added ? 0 : 1;
}
