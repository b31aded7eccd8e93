#!/bin/bash
# Installs what the project needs from Debian's packages, and only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest
    g++-mingw-w64-i686-posix mingw-w64-i686-dev
    wine wine32:i386 xvfb xauth xdotool x11-utils x11-apps fonts-wqy-microhei imagemagick
    locales
    clang libclang-rt-14-dev
    python3 python3-aiosmtpd python3-cryptography python3-pil openssl msmtp swaks
    zip unzip
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in *"install ok installed"*) ;; *) missing+=("$p") ;; esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
