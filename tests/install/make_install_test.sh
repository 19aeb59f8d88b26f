#!/usr/bin/env bash
# make install into a scratch prefix and game directory, twice: the second
# run (an upgrade) must leave every player's data and the sysop's edits
# byte for byte as they were, and the installed programs must answer --help.
# Arguments: the source directory and the build directory.
set -euo pipefail
# man-db's sandbox is refused in some containers; rendering needs none.
export MAN_DISABLE_SECCOMP=1
source_dir=$1
build_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
game="$scratch/game dir" # a blank in the path, as sysops have
source "$(dirname "$0")/checks.sh"

run_install() {
  make -s -C "$source_dir" install BUILD="$build_dir" PREFIX="$prefix" GAMEDIR="$game" \
    >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; return 1; }
}

check "a first install succeeds" run_install
for program in soe soemaint; do
  check "$program is installed" test -x "$prefix/bin/$program"
done
if [ -x "$build_dir/bin/soewatch" ]; then check "soewatch is installed" test -x "$prefix/bin/soewatch"; fi
check "the sysop guide is installed" test -f "$prefix/share/doc/sagas-of-eld/SYSOP.md"
for page in man6/soe.6 man8/soemaint.8 man1/soewatch.1; do
  check "the manual page $page is installed" cmp -s "$prefix/share/man/$page" "$source_dir/docs/man/${page#*/}"
done
if command -v man >/dev/null; then
  check "man finds the installed soemaint(8)" bash -c \
    'MANPATH="$1/share/man" MANWIDTH=80 man 8 soemaint 2>/dev/null | grep -q "soemaint /W"' _ "$prefix"
fi
check "a screen directory" test -f "$game/ANSI/main.ans"
check "every screen" test "$(ls "$game/ANSI" | wc -l)" -eq "$(ls "$source_dir/assets/ANSI" | wc -l)"
check "an empty MAIL directory" test -d "$game/MAIL"
check "knights.dat" cmp -s "$game/knights.dat" "$source_dir/assets/knights.dat"
check "a sample node configuration" cmp -s "$game/NODE1.CFG" "$source_dir/assets/NODE1.CFG"
check "Synchronet's installer file" cmp -s "$game/install-xtrn.ini" "$source_dir/assets/install-xtrn.ini"
check "no player file is made" test ! -e "$game/player.dat"

# A game that has been played, and a sysop who has set up the node.
printf 'SOMEONE\x01\x02\x03' >"$game/player.dat"
printf '17\r\n' >"$game/umn.dat"
printf 'a message\r\n' >"$game/MAIL/m3.dat"
printf '/srv/bbs/node1/DOOR32.SYS\r\nMy BBS\r\nAnn\r\nOp\r\n' >"$game/NODE1.CFG"
printf 'My own knights  ' >"$game/knights.dat"
for f in player.dat umn.dat MAIL/m3.dat NODE1.CFG knights.dat; do cp "$game/$f" "$scratch/before.${f//\//_}"; done
printf 'stale' >"$game/ANSI/main.ans"

check "a second install succeeds" run_install
for f in player.dat umn.dat MAIL/m3.dat NODE1.CFG knights.dat; do
  check "$f is kept byte for byte" cmp -s "$game/$f" "$scratch/before.${f//\//_}"
done
check "the screens are brought up to date" cmp -s "$game/ANSI/main.ans" "$source_dir/assets/ANSI/main.ans"

check "make install without a game directory is refused" \
  bash -c '! make -s -C "$1" install BUILD="$2" PREFIX="$3" >/dev/null 2>&1' _ "$source_dir" "$build_dir" "$prefix"

# --help prints usage and touches nothing: no console, no files.
mkdir "$scratch/empty"
cd "$scratch/empty"
check "soe --help prints usage" bash -c '"$1/bin/soe" --help | grep -q "soe NODE<n>.CFG /FD"' _ "$prefix"
check "soe --help names the variables" bash -c \
  'out=$("$1/bin/soe" --help) && for v in SOE_COM SOE_CONSOLE SOE_CHARSET; do grep -q "$v" <<<"$out" || exit 1; done' _ "$prefix"
check "soemaint --help prints usage" bash -c '"$1/bin/soemaint" --help | grep -q "soemaint /M"' _ "$prefix"
check "--help leaves no file behind" test -z "$(ls -A)"

report "make install"
