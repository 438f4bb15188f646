#!/bin/sh
# Usage: run-with-keyring.sh <test executable> [arguments...]
# Runs a test inside its own D-Bus session with gnome-keyring unlocked as the Secret Service, in a
# throw-away home folder: no desktop needed, and the user's keyrings are never touched.
set -eu

for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run-with-keyring: $tool is missing (scripts/setup installs gnome-keyring and dbus)" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/home" "$scratch/runtime"

export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export PELORIN_TEST_KEYRING=1
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS

# --unlock with a password on stdin creates and unlocks the "login" collection, which becomes the
# default collection that new items go to.
dbus-run-session -- sh -c '
    printf testpass | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' run-with-keyring "$@"
