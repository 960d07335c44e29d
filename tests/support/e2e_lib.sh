# Shared pieces of the scripts that run the real programs on a virtual
# display against the simulator. Source it; it defines:
#
#   e2e_setup                  WORK: a private folder (mode 700), removed at exit
#                              together with the simulator and anything in E2E_PIDS
#   e2e_start_sim SIM [ARGS]   orvo-sim on a pseudo-terminal linked as $WORK/COM1
#                              (output in $WORK/sim.out, $WORK/sim.err); SIM_PID
#   e2e_bus_config FILE DIR    FILE: a private session bus taking its services from DIR
#   e2e_graph_bus ZIVLO BLOCK  $WORK/session.conf: a private bus that starts ZIVLO
#                              for the shared block BLOCK
#   find_window NAME           id of a visible window whose name matches, or ""
#   wait_window NAME [PID]     the same, waiting up to 10 s (while PID lives)
#   frame_of ID                "x y width height" of a window's outer frame
#   wait_for SECONDS CONDITION true once the shell CONDITION holds (polled),
#                              false when SECONDS pass first
#   wait_gone PID [SECONDS]    true once process PID has ended
#   wait_line FILE PATTERN [SECONDS]  true once FILE has a line matching PATTERN

# This file, for the scripts that run inside the virtual display.
E2E_LIB="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
export E2E_LIB

e2e_cleanup() {
    for p in ${SIM_PID:-} ${E2E_PIDS:-}; do kill "$p" 2>/dev/null || true; done
    [ -n "${WORK:-}" ] && rm -rf "$WORK"
}

e2e_setup() {
    WORK="$(mktemp -d)"
    chmod 700 "$WORK"
    SIM_PID=""
    E2E_PIDS=""
    trap e2e_cleanup EXIT
}

e2e_start_sim() {
    local sim="$1"
    shift
    "$sim" --link "$WORK/COM1" "$@" >"$WORK/sim.out" 2>"$WORK/sim.err" &
    SIM_PID=$!
    wait_for 5 '[ -e "$WORK/COM1" ]' && return 0
    echo "simulator did not start"
    cat "$WORK/sim.out" "$WORK/sim.err"
    exit 1
}

# A private session bus's configuration: FILE, services from SERVICEDIR.
e2e_bus_config() {
    cat >"$1" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <servicedir>$2</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

e2e_graph_bus() {
    mkdir -p "$WORK/services"
    printf '[D-BUS Service]\nName=jp.korima.Zivlo\nExec=%s --block %s --linger-ms 0\n' "$1" "$2" \
        >"$WORK/services/jp.korima.Zivlo.service"
    e2e_bus_config "$WORK/session.conf" "$WORK/services"
}

wait_for() {
    local deadline=$((SECONDS + $1))
    while true; do
        eval "$2" && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

wait_gone() { wait_for "${2:-5}" "! kill -0 $1 2>/dev/null"; }

wait_line() {
    local deadline=$((SECONDS + ${3:-10}))
    until grep -q -- "$2" "$1" 2>/dev/null; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }

wait_window() {
    local deadline=$((SECONDS + 10)) id
    while true; do
        id="$(find_window "$1")"
        [ -n "$id" ] && { echo "$id"; return 0; }
        if [ -n "${2:-}" ]; then kill -0 "$2" 2>/dev/null || return 1; fi
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

frame_of() {
    local id="$1" x y w h l r t b
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4} /Width:/{print "w="$2} /Height:/{print "h="$2}')"
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Runs $WORK/inner.sh on a virtual display of the given size (WIDTHxHEIGHT)
# with a private session bus inside it, so that the graph program the tool
# starts can show windows; the tool's port link and lock are in $WORK.
# Returns the script's status.
run_inner_on_display() {
    export LINTOR WORK OUT
    export LINTOR_COM1="$WORK/COM1"
    export XDG_RUNTIME_DIR="$WORK"
    xvfb-run -a -s "-screen 0 ${1}x24 -nolisten tcp" \
        dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh"
}
