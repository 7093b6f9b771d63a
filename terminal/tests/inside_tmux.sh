#!/bin/bash
# Runs a full-screen program in tmux, directly and through terminal_shell ($1), and compares the two. $2 is a
# folder to work in.
set -eu
cd "$2"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
t() { command tmux -u -f /dev/null -S socket "$@"; }
trap 't kill-server' EXIT
await() {
  for _ in $(seq 600); do "$@" && return; sleep 0.05; done
  echo "Never true: $*" >&2
  t capture-pane -ep -t nested >&2
  exit 1
}
shows() { t capture-pane -p -t "$1" | grep -q "$2"; }
same() { [ "$(t capture-pane -ep -t direct)" = "$(t capture-pane -ep -t nested)" ]; }

cat > program <<'END'
trap 'stty size' WINCH
printf '\e[?1049h\e[2;9r'; seq 30
printf '\e[r\e[3;20H\e[1;31mred\e[0;44m中文\e[0;38;5;200mé\e[0m.\e[5H\e[2L\e[12Hready\n'
read -r line; echo "got $line"
while :; do sleep 0.1; done
END
t new-session -d -s direct -x 60 -y 20 bash program
t new-session -d -s nested -x 60 -y 20 "$1" bash program
for session in direct nested; do
  await shows $session ready
  t send-keys -t $session é F5 Enter
  await shows $session got
done
await same
t resize-window -t nested -x 71 -y 23
await shows nested '23 71'
