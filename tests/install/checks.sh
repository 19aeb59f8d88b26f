# Sourced by the install scripts: `check` counts each named check and
# `report` ends the script with their tally.
passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}

report() {  # report WHAT
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
