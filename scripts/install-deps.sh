#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (run as root). Idempotent.
set -euo pipefail
packages=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev qt6-translations-l10n
    qt6-charts-dev libqt6opengl6-dev  # Qt Charts; its CMake package needs Qt6OpenGL's
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont-gothic fonts-ipafont-mincho
    xvfb xauth
    liblhasa-dev lhasa
    libcurl4-openssl-dev
    libsqlite3-dev
    clang libclang-rt-14-dev
)
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
