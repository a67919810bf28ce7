#!/bin/bash
# Start sway 1.7 (wlroots) headless with Xwayland and keep it until killed.
# Usage (root): unshare -m ${DESKTOPS:-/tmp/desktops}/ns-user.sh ${DESKTOPS:-/tmp/desktops}/sway.sh NAME
# Writes ${DESKTOPS:-/tmp/desktops}/NAME.env, NAME.pid (a pid inside the namespace) and NAME.shellpid (sway's pid).
name=${1:-sw}
echo $$ > ${DESKTOPS:-/tmp/desktops}/$name.pid
rm -f ${DESKTOPS:-/tmp/desktops}/$name-*.log 2>/dev/null   # logs of an earlier run (perhaps of another uid)
export XDG_RUNTIME_DIR=${DESKTOPS:-/tmp/desktops}/run-$name; rm -rf $XDG_RUNTIME_DIR; mkdir -m 700 -p $XDG_RUNTIME_DIR
export HOME=$(mktemp -d ${DESKTOPS:-/tmp/desktops}/home-$name.XXXX); chmod 700 $HOME
# Services the session bus starts (dconf, notifications) must get this HOME, not the one the bus was started with.
dbus-update-activation-environment HOME=$HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1
cat > $HOME/sway.conf <<CONF
output HEADLESS-1 resolution 1440x900
xwayland enable
# The environment sway gives its children (DISPLAY, WAYLAND_DISPLAY, SWAYSOCK), for clients started from outside.
exec env > $XDG_RUNTIME_DIR/sway-children.env
bar {
    status_command while date +%H:%M:%S; do sleep 1; done
}
CONF
sway -c $HOME/sway.conf > ${DESKTOPS:-/tmp/desktops}/$name-shell.log 2>&1 &
sh=$!
for i in $(seq 240); do [ -s $XDG_RUNTIME_DIR/sway-children.env ] && break; sleep 0.5; done
sleep 1
{ echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; echo "HOME=$HOME"; echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  grep -E '^(WAYLAND_DISPLAY|DISPLAY|SWAYSOCK)=' $XDG_RUNTIME_DIR/sway-children.env
  echo "XDG_SESSION_TYPE=wayland"; echo "XDG_CURRENT_DESKTOP=sway"; } > ${DESKTOPS:-/tmp/desktops}/$name.env
echo $$ > ${DESKTOPS:-/tmp/desktops}/$name.pid; echo $sh > ${DESKTOPS:-/tmp/desktops}/$name.shellpid
wait $sh
