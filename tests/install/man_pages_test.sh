#!/usr/bin/env bash
# The manual pages render with man -l without a warning, and each names
# exactly the options (switches and environment variables) its program's
# --help names. Arguments: the source directory and the build directory.
set -euo pipefail
# man-db's sandbox is refused in some containers; rendering needs none.
export MAN_DISABLE_SECCOMP=1
source_dir=$1
build_dir=$2
source "$(dirname "$0")/checks.sh"

command -v man >/dev/null || { echo "man is needed: apt-get install man-db groff-base" >&2; exit 1; }

# The page as plain text: no overstrikes, no hyphenation across lines.
render() { MANWIDTH=200 LC_ALL=C man -l "$1" 2>/dev/null | sed 's/.\x08//g'; }

# The options a text names, one a line: /SWITCHES, -x, --long and SOE_
# variables, each after a blank or an opening bracket.
options() {
  grep -oE '(^|[[:space:]([,])(/[A-Z0-9]+|--?[a-z][a-z-]*|SOE_[A-Z]+)' | sed -E 's/^[[:space:]([,]//' |
    sort -u
}

same_options() {  # same_options PAGE PROGRAM
  local from_help from_page
  from_help=$("$build_dir/bin/$2" --help | options)
  from_page=$(render "$1" | options)
  if [ "$from_help" != "$from_page" ]; then
    diff <(echo "$from_help") <(echo "$from_page") | sed 's/^</  only in --help:/; s/^>/  only in the page:/' | grep only
    return 1
  fi
}

no_warnings() {  # no_warnings PAGE
  local warnings
  warnings=$(MANWIDTH=80 LC_ALL=C man --warnings -l "$1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

for page in soe.6 soemaint.8 soewatch.1; do
  path=$source_dir/docs/man/$page
  program=${page%.*}
  check "$page renders" bash -c 'test -n "$(MANWIDTH=80 LC_ALL=C man -l "$1" 2>/dev/null)"' _ "$path"
  check "$page renders without warnings" no_warnings "$path"
  check "$page names the program" bash -c 'MANWIDTH=80 LC_ALL=C man -l "$1" | head -1 | grep -q "^${2^^}("' _ "$path" "$program"
  if [ -x "$build_dir/bin/$program" ]; then
    check "$page names the options of $program --help" same_options "$path" "$program"
  fi
done

report "man pages"
