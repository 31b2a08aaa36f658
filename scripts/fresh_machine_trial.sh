#!/usr/bin/env bash
# Tries a README command as a new user would: in a bare Debian 12 root
# (debootstrap's minbase variant), holding only the repository's committed
# files, as root. The bare root is made once in BARE-ROOT and copied afresh
# for every trial, so packages installed by one trial never help the next.
#   fresh_machine_trial.sh BARE-ROOT [COMMAND ...]   (default: scripts/test.sh)
# Needs root (debootstrap, chroot, bind mounts) and Debian's package mirror.
set -euo pipefail
bare=$1
shift
command=("$@")
((${#command[@]})) || command=(scripts/test.sh)
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
if [ ! -x "$bare/bin/bash" ]; then
  debootstrap --variant=minbase bookworm "$bare" http://deb.debian.org/debian
fi
trial="$bare.trial"
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  rm -rf "$trial"
}
trap cleanup EXIT
rm -rf "$trial"
cp -a "$bare" "$trial"
mkdir -p "$trial/quorvin"
git -C "$repo" archive HEAD | tar -x -C "$trial/quorvin"
for folder in proc sys dev dev/pts; do
  mount --bind "/$folder" "$trial/$folder"
  mounted+=("$trial/$folder")
done
cp /etc/resolv.conf "$trial/etc/resolv.conf"
# Where this machine reaches the internet through a proxy that signs with
# certificate authorities of its own (kept in /usr/local/share/ca-certificates),
# the trial's downloads (npm) trust them too; a machine on the open internet
# needs nothing of the kind.
extra_ca=()
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cat /usr/local/share/ca-certificates/*.crt >"$trial/etc/trial-proxy-ca.crt"
  extra_ca=(NODE_EXTRA_CA_CERTS=/etc/trial-proxy-ca.crt)
fi
printf -v quoted '%q ' "${command[@]}"
chroot "$trial" /usr/bin/env -i HOME=/root TERM=dumb "${extra_ca[@]}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /quorvin && $quoted"
