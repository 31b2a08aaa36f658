#!/usr/bin/env bash
# Prints the Debian packages named in scripts/packages/*.txt, one per line.
set -euo pipefail
cd "$(dirname "$0")/packages"
sed -e 's/#.*//' -e 's/[[:space:]]//g' ./*.txt | grep -v '^$' | sort -u
