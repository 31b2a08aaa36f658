#!/usr/bin/env bash
# The package check must not pass by accident: with a copy of the package
# lists that leaves out a package the build needs, it fails and names it.
# One package whose headers the compilers read, one only linked.
#   check_packages_test.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source_dir=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for package in libpugixml-dev libopengl-dev; do
  rm -rf "$work/packages"
  cp -r "$source_dir/scripts/packages" "$work/packages"
  sed -i -e "/^[[:space:]]*${package}[[:space:]]*\(#.*\)\?$/d" "$work/packages"/*.txt
  if output=$(python3 "$source_dir/scripts/check_packages.py" --packages "$work/packages" --build "$build"); then
    echo "the check passed without ${package} in the lists"
    status=1
  elif ! grep -q "missing from scripts/packages: ${package} " <<<"$output"; then
    echo "the check failed without naming ${package}:"
    echo "$output"
    status=1
  fi
done
exit $status
