# shellcheck shell=bash
# Sourced by run.sh and demo.sh: whether the tool can open its window.

# True when a Qt platform was chosen by the caller, a Wayland display is set,
# or an X display is set that answers (asked only where xdpyinfo is there).
have_display() {
  [ -n "${QT_QPA_PLATFORM:-}" ] && return 0
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1 || return 1
  fi
  return 0
}

# need_display SCRIPT: ends the calling script with one line saying what to do
# when there is no display.
need_display() {
  if ! have_display; then
    echo "Tessarel needs a display: run it from a desktop session or under xvfb-run," \
      "e.g. xvfb-run bash scripts/$1" >&2
    exit 1
  fi
}
