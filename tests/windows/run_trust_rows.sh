#!/usr/bin/env bash
# Signs the stub installer in each form tst_installer_trust judges, with throw-away authorities
# made now, makes their root trusted in the Wine prefix, and runs that test under Wine on them.
# Usage: run_trust_rows.sh TEST-PROGRAM STUB-INSTALLER WINE-RUN ADD-TRUSTED-ROOT
set -euo pipefail
test_program="$1" stub="$2" wine_run="$3" add_trusted_root="$4"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$here/make_signers.sh" "$work"
cd "$work"
"$here/sign_forms.sh" "$stub" "$work" "$work"
"$wine_run" "$add_trusted_root" "Z:${work//\//\\}\\trusted-ca.pem"
DROVIK_TRUST_ROWS="Z:${work//\//\\}" "$wine_run" "$test_program"
