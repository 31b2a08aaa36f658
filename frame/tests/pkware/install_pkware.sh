#!/usr/bin/env bash
# Installs node-pkware from npm, in the version that package.json and
# package-lock.json of this folder pin, into a folder of the build (the test
# command's set-up does it once). An install of that version already there
# is kept. Fails when Node.js or npm is missing.
#   install_pkware.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../../../tools/testing/install_pinned_npm_package.sh" "$here" node-pkware "$1" "the implode comparison"
