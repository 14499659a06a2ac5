#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a release
# build, once under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings
# are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset release -DLINKWRIGHT_WARNINGS_AS_ERRORS=ON
cmake --build --preset release
ctest --preset release -j "$(nproc)"

cmake --preset asan -DLINKWRIGHT_WARNINGS_AS_ERRORS=ON
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
