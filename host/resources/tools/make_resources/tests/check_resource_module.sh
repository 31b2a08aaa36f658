#!/usr/bin/env bash
# Checks a resource module built by quorvin_resource_module: wrestool
# (icoutils) lists exactly the resources given, each as
# "--type=<type> --name=<name>", in any order.
# Usage: check_resource_module.sh <module.dll> "<--type=T --name=N>"...
set -euo pipefail
module=$1
shift
listed=$(wrestool -l "$module" | sed -e 's/ --language=.*//' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [[ "$listed" != "$expected" ]]; then
  printf 'wrestool lists:\n%s\nthe script declares:\n%s\n' "$listed" "$expected" >&2
  exit 1
fi
