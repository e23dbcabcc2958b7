#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
          libsqlite3-dev sqlite3 postgresql libpq-dev libgmp-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
          poppler-utils fonts-liberation fonts-dejavu-core
          tigervnc-standalone-server tigervnc-tools openbox x11-utils nettle-dev
          clang clang-format-14 libclang-rt-14-dev
          dpkg-dev lintian appstream desktop-file-utils help2man)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset default >/dev/null
cmake --build --preset default -- -j"$(nproc)"
