#!/bin/sh
# play_as.sh GAMEDIR SOE NAME [NODE]: plays the game on this terminal as
# another caller, as a BBS would start it for a caller at its own keyboard:
# writes that caller's DOOR.SYS (node<NODE>/DOOR.SYS) and NODE<NODE>.CFG in
# the game directory, then runs SOE there. NODE is 2 unless given. The
# status line and the sysop keys are on this terminal, as in a LOCAL run.
set -eu

usage() {
  echo "usage: play_as.sh GAMEDIR SOE NAME [NODE]" >&2
  exit 2
}

if [ $# -lt 3 ] || [ $# -gt 4 ]; then usage; fi
game=$1
soe=$2
name=$3
node=${4:-2}

case $node in
  '' | *[!0-9]*) node_ok=no ;;
  *) if [ "$node" -ge 1 ] && [ "$node" -le 255 ]; then node_ok=yes; else node_ok=no; fi ;;
esac
if [ "$node_ok" = no ]; then
  echo "play_as.sh: the node must be a number from 1 to 255, not '$node'" >&2
  exit 2
fi
# The name is a line of the drop file and a field of 30 in player.dat.
case $name in
  '' | *[![:print:]]*)
    echo "play_as.sh: the name must be printable text, not empty" >&2
    exit 2
    ;;
esac
if [ "${#name}" -gt 30 ]; then
  echo "play_as.sh: the name has more than 30 characters: '$name'" >&2
  exit 2
fi
if [ ! -d "$game" ]; then
  echo "play_as.sh: no game directory $game" >&2
  exit 1
fi

mkdir -p "$game/node$node"
now=$(date +%H:%M)
today=$(date +%m/%d/%y)
# The 52 lines of DOOR.SYS. COM0: is a call at the BBS's own keyboard: no
# line to open, the screen and keys are the sysop's.
printf '%s\r\n' \
  COM0: 0 8 "$node" 0 Y N N N "$name" "Local" "" "" "" 10 1 "$today" 7200 120 GR 24 N \
  "" 1 "" 0 Z 0 0 0 0 "" "" "" "Sysop" "" "" N "" "" 7 0 "$today" "$now" "" 0 0 0 0 "" 0 0 \
  >"$game/node$node/DOOR.SYS"
printf '%s\r\n' "node$node/DOOR.SYS" "Local" "Local" "Sysop" >"$game/NODE$node.CFG"

cd "$game"
exec "$soe" "NODE$node.CFG"
