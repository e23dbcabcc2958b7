#!/usr/bin/env bash
# Fuzzes the engine's translator (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# the given number of seconds (default 60), starting from the dialect's statements in
# fuzz/seeds. Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -- -j"$(nproc)"
corpus=build-fuzz/corpus
mkdir -p "$corpus"
cp -n fuzz/seeds/* "$corpus"/ 2>/dev/null || true
build-fuzz/bin/translator_fuzzer -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/ "$corpus"
