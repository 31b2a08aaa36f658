#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when any
# is missing (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")"
mapfile -t packages < <(./packages.sh)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
