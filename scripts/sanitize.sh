#!/usr/bin/env bash
# Builds the engine and dataset tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset asan, folder build-asan/) and runs them; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
mapfile -t targets < <(ninja -C build-asan -t targets all |
  sed -nE 's/^((engine|dataset)_[a-z_]+_test): .*/\1/p' | sort -u)
cmake --build build-asan -j"$(nproc)" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
# The server cases run on a throw-away PostgreSQL cluster of their own, as under ctest.
scripts/pg_test_cluster.sh start build-asan/pg-test
trap 'scripts/pg_test_cluster.sh stop build-asan/pg-test' EXIT
export VORNA_PG_TEST_DIR="$PWD/build-asan/pg-test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
  echo "== $target"
  build-asan/bin/"$target" --gtest_brief=1 || failed=1
done
exit "$failed"
