#!/usr/bin/env bash
# Installs node-pkware from npm, in the version that package.json and
# package-lock.json of this folder pin, into a folder of the build. An
# install of that version already there is kept. Fails when Node.js or npm
# is missing.
#   install_pkware.sh FOLDER
set -euo pipefail
pinned=$(cd "$(dirname "$0")" && pwd)
work=$1
for tool in node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: the implode comparison needs Node.js and npm" >&2
    exit 1
  fi
done
mkdir -p "$work"
for file in package.json package-lock.json; do
  cp "$pinned/$file" "$work/$file"
done
version=$(sed -n 's/.*"node-pkware": "\(.*\)".*/\1/p' "$pinned/package.json" | head -n 1)
if ! grep -qs "\"version\": \"$version\"" "$work/node_modules/node-pkware/package.json"; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
