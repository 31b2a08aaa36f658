#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when any
# is missing (as root, or through sudo). A package counts as present when it
# is installed or when an installed package provides it (a Node.js build that
# carries its own npm, say), since apt cannot install it beside its provider.
set -euo pipefail
cd "$(dirname "$0")"
mapfile -t packages < <(./packages.sh)
installed_or_provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n${db:Status-Abbrev} ${Provides}\n' |
  awk '$1 == "ii" { $1 = ""; print }' | tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/:[a-z0-9]*//' -e 's/[[:space:]]//g' | sort -u)
missing=()
for package in "${packages[@]}"; do
  grep -qxF "$package" <<<"$installed_or_provided" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
