#!/usr/bin/env bash
# Starts a private session bus with an unlocked keyring for tests, under the home folder given
# as $1, and prints the variables that reach it (NAME=value lines) and the pids to stop.
set -euo pipefail
export HOME=$1
mkdir -p "$HOME/.local/share/keyrings"
eval "$(dbus-launch --sh-syntax)"
export $(echo -n "test" | gnome-keyring-daemon --daemonize --login)
export $(gnome-keyring-daemon --start --components=secrets)
echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
echo "DBUS_SESSION_BUS_PID=$DBUS_SESSION_BUS_PID"
echo "GNOME_KEYRING_CONTROL=$GNOME_KEYRING_CONTROL"
