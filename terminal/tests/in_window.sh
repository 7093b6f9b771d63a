#!/bin/bash
# Types and clicks into the window of terminal_shell ($1), on the display that xvfb-run gives. Leaves what the
# child read in the folder $2.
set -eu
cd "$2"
# SDL loads the D-Bus library and never shuts it down.
echo leak:libdbus-1 > leaks
export LSAN_OPTIONS=suppressions=$PWD/leaks
await() {
  for _ in $(seq 600); do "$@" && return; sleep 0.05; done
  echo "Never true: $*" >&2
  exit 1
}
# The question about the cursor makes sure that the terminal has seen what comes before it.
"$1" --window bash -c 'stty raw -echo; printf "\e[?1000;1006h\e[31m中\e[44m \e[6n"; read -r -d R
  touch ready; head -c 34 > input; head -c 1' &
terminal=$!
trap 'kill $terminal' ERR
await test -e ready
window=$(xdotool search --sync --onlyvisible --name '^Terminal$')
xdotool mousemove --window "$window" 2 2 windowfocus --sync "$window"
xdotool key a shift+b ctrl+c alt+x Up ctrl+F5 Return
xdotool click 1
await test -s input
# The blue of the background, as a pixel of the dump.
painted() { xwd -silent -id "$window" > screen.xwd && LC_ALL=C grep -qaP '\xAA\x00\x00.\xAA\x00\x00' screen.xwd; }
await painted
xdotool key q
wait $terminal
