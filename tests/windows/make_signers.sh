#!/usr/bin/env bash
# Makes throw-away code-signing authorities with openssl for one test run, in FOLDER:
#   trusted-ca.pem            the root the test makes Windows trust
#   publisher.{pem,key}       the pinned publisher, under that root; publisher.sha256 its pin
#   other.{pem,key}           another publisher under the same root
#   stranger.{pem,key}        a publisher under stranger-ca.pem, a root nobody trusts
# They expire after DROVIK_SIGNER_DAYS days (default 2).
# Usage: make_signers.sh FOLDER
set -euo pipefail
dir="$1" days="${DROVIK_SIGNER_DAYS:-2}"
mkdir -p "$dir"
cd "$dir"
cat >signer.ext <<'END'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
END
root() { # name file
    openssl req -x509 -newkey rsa:2048 -nodes -days "$days" -subj "/CN=$1" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        -keyout "$2.key" -out "$2.pem" 2>/dev/null
}
signer() { # name file ca
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$2.key" -out "$2.csr" 2>/dev/null
    openssl x509 -req -in "$2.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -days "$days" \
        -extfile signer.ext -out "$2.pem" 2>/dev/null
}
root "Drovik Test Root" trusted-ca
root "Stranger Root" stranger-ca
signer "Drovik Test Publisher" publisher trusted-ca
signer "Other Publisher" other trusted-ca
signer "Stranger Publisher" stranger stranger-ca
openssl x509 -in publisher.pem -outform DER | sha256sum | cut -d' ' -f1 >publisher.sha256
