#!/bin/bash
# Start GNOME Shell 43 on X11 (an Xvfb server) with the status-notifier tray extension, and keep it until killed.
# Usage (root): unshare -m ${DESKTOPS:-/tmp/desktops}/ns-user.sh ${DESKTOPS:-/tmp/desktops}/gnome-x11.sh NAME DISPLAYNUMBER
# Writes ${DESKTOPS:-/tmp/desktops}/NAME.env, NAME.pid (a pid inside the namespace) and NAME.shellpid (gnome-shell's pid).
name=${1:-gx}; dnum=${2:-76}
echo $$ > ${DESKTOPS:-/tmp/desktops}/$name.pid
rm -f ${DESKTOPS:-/tmp/desktops}/$name-*.log 2>/dev/null   # logs of an earlier run (perhaps of another uid)
export XDG_RUNTIME_DIR=${DESKTOPS:-/tmp/desktops}/run-$name; rm -rf $XDG_RUNTIME_DIR; mkdir -m 700 -p $XDG_RUNTIME_DIR
export HOME=$(mktemp -d ${DESKTOPS:-/tmp/desktops}/home-$name.XXXX); chmod 700 $HOME
# Services the session bus starts (dconf, notifications) must get this HOME, not the one the bus was started with.
dbus-update-activation-environment HOME=$HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=GNOME DISPLAY=:$dnum
Xvfb :$dnum -screen 0 1440x900x24 -nolisten tcp > ${DESKTOPS:-/tmp/desktops}/$name-xvfb.log 2>&1 &
xv=$!
for i in $(seq 160); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.25; done
# The tray: GNOME has none of its own; the appindicator extension gives a StatusNotifier host.
gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
gnome-shell --x11 --replace > ${DESKTOPS:-/tmp/desktops}/$name-shell.log 2>&1 &
sh=$!
for i in $(seq 240); do gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion >/dev/null 2>&1 && break; sleep 0.5; done
sleep 2
{ echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; echo "HOME=$HOME"; echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  echo "DISPLAY=:$dnum"; echo "XDG_SESSION_TYPE=x11"; echo "XDG_CURRENT_DESKTOP=GNOME"; } > ${DESKTOPS:-/tmp/desktops}/$name.env
echo $sh > ${DESKTOPS:-/tmp/desktops}/$name.shellpid; echo $xv > ${DESKTOPS:-/tmp/desktops}/$name.xvfbpid
wait $sh
kill $xv
