# Sourced by the tools that run the game under a private X server (Xvfb): start_private_display [display
# [WIDTHxHEIGHT]] starts one (a 1280x1024 screen unless given) and exports DISPLAY; stop_private_display ends it. Without a display the server takes the first
# free one; a display already in use makes the server quit at once, which is reported, so the game never ends up
# on someone else's screen. Needs Xvfb and xdpyinfo.
# A tool that starts the game in the background keeps its pid in game_pid; wait_for_game_window finds and focuses
# its window (xdotool); stop_game ends it.
xvfb_pid=""
game_pid=""
# The game runs here to be looked at or measured, never heard: it plays on silently without a sound device.
export SDL_AUDIODRIVER=dummy

start_private_display() {
  # -noreset: the server would otherwise reset when its last client leaves, and refuse the next one meanwhile.
  local screen=(-screen 0 "${2:-1280x1024}x24" -nolisten tcp -noreset)
  if [[ -n "${1:-}" ]]; then
    Xvfb "$1" "${screen[@]}" >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$1
  else
    # The server writes the number of the display it took, once it is ready, to the descriptor given.
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 "${screen[@]}" 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [[ -s "$number_file" ]] && break
      sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$number_file")"
    rm -f "$number_file"
  fi
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! kill -0 "$xvfb_pid" 2>/dev/null || ! xdpyinfo >/dev/null 2>&1; then
    echo "cannot start Xvfb on ${1:-a free display}${1:+ (in use?)}" >&2
    xvfb_pid=""
    return 1
  fi
}

stop_private_display() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# Waits up to <seconds> for the window of the game started as game_pid, focuses it and prints its id.
wait_for_game_window() {
  local found
  found=$(timeout "$1" xdotool search --sync --pid "$game_pid" --name '^Floeward$' | head -n 1) || return 1
  [[ -n "$found" ]] || return 1
  xdotool windowfocus --sync "$found"
  echo "$found"
}

stop_game() {
  if [[ -n "$game_pid" ]]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
  fi
}

# On the script's exit, however it ends: the game and the private display stopped, the scratch folder removed.
clean_up_on_exit() {
  work=""
  trap 'stop_game; stop_private_display; [[ -z "$work" ]] || rm -rf "$work"' EXIT
}

# A scratch working folder for the game, kept in work: the pictures and sounds linked, data/ copied, and the
# player's own files (XDG_DATA_HOME) inside it, so that the game neither reads nor writes the real home's.
make_game_folder() {
  work=$(mktemp -d)
  ln -s "$1/img" "$1/sound" "$work/"
  cp -r "$1/data" "$work/data"
  export XDG_DATA_HOME=$work/user
}
