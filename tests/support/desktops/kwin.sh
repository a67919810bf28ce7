#!/bin/bash
# Start KWin 5.27 (kwin_wayland) with a virtual output and Xwayland, and keep it until killed.
# Usage (root): unshare -m ${DESKTOPS:-/tmp/desktops}/ns-user.sh ${DESKTOPS:-/tmp/desktops}/kwin.sh NAME
# Writes ${DESKTOPS:-/tmp/desktops}/NAME.env, NAME.pid (a pid inside the namespace) and NAME.shellpid (kwin's pid).
name=${1:-kw}
echo $$ > ${DESKTOPS:-/tmp/desktops}/$name.pid
rm -f ${DESKTOPS:-/tmp/desktops}/$name-*.log 2>/dev/null   # logs of an earlier run (perhaps of another uid)
export XDG_RUNTIME_DIR=${DESKTOPS:-/tmp/desktops}/run-$name; rm -rf $XDG_RUNTIME_DIR; mkdir -m 700 -p $XDG_RUNTIME_DIR
export HOME=$(mktemp -d ${DESKTOPS:-/tmp/desktops}/home-$name.XXXX); chmod 700 $HOME
# Services the session bus starts (dconf, notifications) must get this HOME, not the one the bus was started with.
dbus-update-activation-environment HOME=$HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
export QT_LOGGING_RULES="kwin_scripting=true"
# kwin starts the programs named after its options once Wayland and Xwayland are up: one records their environment.
mkdir -p ${DESKTOPS:-/tmp/desktops}/nocap; [ -x ${DESKTOPS:-/tmp/desktops}/nocap/kwin_wayland ] || cp /usr/bin/kwin_wayland ${DESKTOPS:-/tmp/desktops}/nocap/kwin_wayland
# A copy (cp drops file capabilities) without the file capability cap_sys_resource, which this container's bounding set lacks (exec fails with EPERM); its name must end in kwin_wayland or its own Qt platform refuses to load.
${DESKTOPS:-/tmp/desktops}/nocap/kwin_wayland --virtual --width 1440 --height 900 --xwayland --socket wayland-0 \
    "sh -c 'env > $XDG_RUNTIME_DIR/kwin-children.env; exec sleep infinity'" > ${DESKTOPS:-/tmp/desktops}/$name-shell.log 2>&1 &
sh=$!
for i in $(seq 240); do [ -s $XDG_RUNTIME_DIR/kwin-children.env ] && break; sleep 0.5; done
{ echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; echo "HOME=$HOME"; echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  grep -E '^(WAYLAND_DISPLAY|DISPLAY|XAUTHORITY)=' $XDG_RUNTIME_DIR/kwin-children.env
  echo "XDG_SESSION_TYPE=wayland"; echo "XDG_CURRENT_DESKTOP=KDE"; echo "KDE_FULL_SESSION=true"; echo "KDE_SESSION_VERSION=5"; } > ${DESKTOPS:-/tmp/desktops}/$name.env
echo $$ > ${DESKTOPS:-/tmp/desktops}/$name.pid; echo $sh > ${DESKTOPS:-/tmp/desktops}/$name.shellpid
wait $sh
