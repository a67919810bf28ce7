#!/bin/bash
# Start GNOME Shell 43 headless on Wayland (with Xwayland) and keep it until killed.
# Usage (root): unshare -m ${DESKTOPS:-/tmp/desktops}/ns-user.sh ${DESKTOPS:-/tmp/desktops}/gnome-wayland.sh NAME
# Writes ${DESKTOPS:-/tmp/desktops}/NAME.env (variables to run clients with) and NAME.pid (a pid inside the namespace).
name=${1:-gw}
echo $$ > ${DESKTOPS:-/tmp/desktops}/$name.pid
rm -f ${DESKTOPS:-/tmp/desktops}/$name-*.log 2>/dev/null   # logs of an earlier run (perhaps of another uid)
export XDG_RUNTIME_DIR=${DESKTOPS:-/tmp/desktops}/run-$name; rm -rf $XDG_RUNTIME_DIR; mkdir -m 700 -p $XDG_RUNTIME_DIR
export HOME=$(mktemp -d ${DESKTOPS:-/tmp/desktops}/home-$name.XXXX); chmod 700 $HOME
# Services the session bus starts (dconf, notifications) must get this HOME, not the one the bus was started with.
dbus-update-activation-environment HOME=$HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
gnome-shell --wayland --headless --virtual-monitor 1440x900 $GS_ARGS > ${DESKTOPS:-/tmp/desktops}/$name-shell.log 2>&1 &
sh=$!
for i in $(seq 240); do [ -S $XDG_RUNTIME_DIR/wayland-0 ] && gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion >/dev/null 2>&1 && break; sleep 0.5; done
# A real session starts the shell's notification service (it owns org.freedesktop.Notifications); do the same.
gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.StartServiceByName org.gnome.Shell.Notifications 0 >/dev/null
# Mutter picks the first free X display for Xwayland and locks it with its own pid.
disp=; for l in /tmp/.X*-lock; do [ "$(tr -d ' ' < $l)" = "$sh" ] && { n=${l#/tmp/.X}; disp=:${n%-lock}; break; }; done
xauth=$(ls $XDG_RUNTIME_DIR/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
{ echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; echo "HOME=$HOME"; echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  echo "WAYLAND_DISPLAY=wayland-0"; echo "DISPLAY=$disp"; echo "XAUTHORITY=$xauth"; echo "XDG_SESSION_TYPE=wayland"; echo "XDG_CURRENT_DESKTOP=GNOME"; } > ${DESKTOPS:-/tmp/desktops}/$name.env
echo $$ > ${DESKTOPS:-/tmp/desktops}/$name.pid; echo $sh > ${DESKTOPS:-/tmp/desktops}/$name.shellpid
wait $sh
