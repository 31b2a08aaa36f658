#!/usr/bin/env bash
# Installs an npm package in the version that package.json and
# package-lock.json of a folder pin, into a folder of the build. An install
# of that version already there is kept. Fails when Node.js or npm is
# missing, naming what needs them.
#   install_pinned_npm_package.sh PINNED-FOLDER PACKAGE FOLDER NEEDED-BY
set -euo pipefail
pinned=$1
package=$2
work=$3
needed_by=$4
for tool in node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: $needed_by needs Node.js and npm" >&2
    exit 1
  fi
done
mkdir -p "$work"
for file in package.json package-lock.json; do
  cp "$pinned/$file" "$work/$file"
done
version=$(sed -n "s/.*\"$package\": \"\\(.*\\)\".*/\\1/p" "$pinned/package.json" | head -n 1)
if ! grep -qs "\"version\": \"$version\"" "$work/node_modules/$package/package.json"; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
