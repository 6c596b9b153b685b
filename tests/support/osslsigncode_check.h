#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

// The Authenticode judge of the Linux tests: the core's self-update is tested against real
// signatures there, while the client itself checks installers only on Windows, through Windows'
// own trust.

// What an installer's Authenticode signature must chain to.
struct SignatureTrust {
    QString caBundle;     // PEM file of the accepted certificate authorities
    QString signerSha256; // hex SHA-256 of the one accepted signer certificate; empty: any
};

inline constexpr std::chrono::seconds signatureCheckLimit{30};

// The osslsigncode found when the tests were configured, by its absolute path: a program of that
// name earlier on the search path must not decide which installer passes.
QString builtInSignatureChecker();

// Whether the file carries a valid Authenticode signature that chains to the trusted authorities,
// as the checker program (an osslsigncode) judges it. Fails closed: a missing checker, a crash,
// running past the limit or any verdict other than success all count as "not verified".
QCoro::Task<bool> verifyAuthenticode(QString file, SignatureTrust trust,
                                     std::chrono::milliseconds limit = signatureCheckLimit,
                                     QString checker = builtInSignatureChecker());
