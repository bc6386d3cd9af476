#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing; given package
# names, installs those instead (with --no-recommends first: without the packages they recommend).
#   scripts/install-deps.sh [--no-recommends] [PACKAGE...]
set -euo pipefail
options=()
if [[ "${1:-}" == "--no-recommends" ]]; then
  options+=(--no-install-recommends)
  shift
fi
packages=(g++ cmake ninja-build pkg-config libssl-dev nettle-dev libedit-dev libgtest-dev libbenchmark-dev tmux dpkg-dev python3 lld)
if (($#)); then packages=("$@"); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >&2
fi
