#!/usr/bin/env bash
# The set-up's detection on a machine that lacks a package: it names the missing one (and only it),
# prints the install command in a dry run and exits 0.
set -uo pipefail
setup="$1"
out=$(PELORIN_SETUP_PACKAGES="bash pelorin-no-such-package" "$setup" --dry-run 2>&1)
rc=$?
fail() { echo "FAIL: $1"; echo "--- output:"; echo "$out"; exit 1; }
[ $rc -eq 0 ] || fail "dry run exited $rc"
grep -q "missing Debian package(s): pelorin-no-such-package$" <<<"$out" || fail "missing package not named"
grep -q "apt-get install -y --no-install-recommends pelorin-no-such-package$" <<<"$out" || fail "no install command"
out=$(PELORIN_SETUP_PACKAGES="bash" "$setup" --dry-run 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || fail "an installed list should print nothing"
echo "1 passed, 0 failed"
