#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --preset default -j"$(nproc)" --timeout 600
# The engine and dataset tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/sanitize.sh
# The translator under libFuzzer for a minute (scripts/fuzz.sh SECONDS for a longer run).
scripts/fuzz.sh 60
