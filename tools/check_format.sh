#!/usr/bin/env bash
# Every C++ source of the tree follows the project's .clang-format.
#   tools/check_format.sh SOURCE_DIR          reports each file that differs (exit 1)
#   tools/check_format.sh SOURCE_DIR --fix    formats them in place
# Formatting differs between clang-format's major versions, so the check
# runs with the version the tree is formatted with and is skipped (exit 77)
# under any other.
set -euo pipefail
readonly kMajor=14
source_dir=$1
mode=${2:-check}
cd "$source_dir"

clang_format=$(command -v "clang-format-$kMajor" || command -v clang-format || true)
if [[ -z $clang_format ]]; then
  echo "clang-format is needed: apt-get install clang-format-$kMajor" >&2
  exit 1
fi
major=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [[ $major != "$kMajor" ]]; then
  echo "skipped: $clang_format is version $major; the tree is formatted with $kMajor" >&2
  exit 77
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi

if [[ $mode == --fix ]]; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi
different=()
for f in "${files[@]}"; do
  "$clang_format" "$f" | cmp -s - "$f" || different+=("$f")
done
if ((${#different[@]})); then
  printf 'not formatted: %s\n' "${different[@]}"
  echo "run: make format"
  exit 1
fi
echo "${#files[@]} files formatted"
