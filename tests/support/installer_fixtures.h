#pragma once

#include <QByteArray>
#include <QString>

#include "throwaway_signer.h"

// The stub installer in the forms the tests need, signed at run time by throw-away publishers.
class InstallerFixtures {
public:
    InstallerFixtures();

    // Empty when every form was made; otherwise what failed.
    QString failure() const { return _failure; }

    const ThrowawaySigner &publisher() const { return _publisher; }
    const ThrowawaySigner &otherPublisher() const { return _otherPublisher; }

    QByteArray signedByPublisher;
    QByteArray notSigned;
    QByteArray signedByOtherPublisher;
    QByteArray changedAfterSigning; // one byte of code flipped; the signature still attached

private:
    ThrowawaySigner _publisher{QStringLiteral("Drovik Test Publisher")};
    ThrowawaySigner _otherPublisher{QStringLiteral("Other Publisher")};
    QString _failure;
};
