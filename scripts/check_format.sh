#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the repository differs from what clang-format
# makes of it. The version is pinned: another clang-format may lay the same code out otherwise.
# scripts/check_format.sh --fix rewrites the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "$formatter não está instalado (scripts/setup.sh o instala)" >&2; exit 2; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src host tools tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi

if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi

# One formatter run over every file; its findings name the file first. A formatter that fails
# outright (an unreadable file, a bad .clang-format) fails the check too.
findings=$("$formatter" --dry-run "${files[@]}" 2>&1) || { echo "$findings" >&2; exit 2; }
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' <<<"$findings" | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'Fora do formato (scripts/check_format.sh --fix corrige):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "${#files[@]} arquivos no formato."
