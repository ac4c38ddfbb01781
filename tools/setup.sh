#!/usr/bin/env bash
# Installs the Debian packages that building and testing Norvix need, only when one is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config clang-format clang
  qt6-base-dev libgl-dev zlib1g-dev libsodium-dev libsqlite3-dev libxlsxwriter-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  fonts-dejavu-core
  python3 python3-dbfread python3-dbf unzip
  libreoffice-calc-nogui libreoffice-writer-nogui gnumeric python3-xlrd python3-openpyxl
  pandoc abiword
  chromium
  locales
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  # Through env, since sudo drops the caller's variables: no package may stop to ask.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
