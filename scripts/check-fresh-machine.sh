#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Proves the README's commands on a machine that has nothing but Debian 12: builds a minimal
# Debian 12 root, copies the committed tree into it and, as a user with sudo rights, runs the
# README's two commands exactly as the README writes them (the start command until the window
# appears, which is then closed through its Exit button; then the test command), and builds the
# package the way "Installing" says. That package then goes into a second fresh root, as
# "Installing" says, where the installed converter converts the example drive and the installed
# window starts and closes. Nothing is cached between runs. Needs root, and Debian's archive.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

if [ "$(id -u)" -ne 0 ]; then
    echo "check-fresh-machine.sh builds root file systems and needs to run as root" >&2
    exit 2
fi

suite=bookworm
mirror=${PENDRIX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${PENDRIX_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
user=newuser
home=/home/$user
# The start command builds and installs; on a slow mirror that takes a while.
window_timeout=${PENDRIX_WINDOW_TIMEOUT:-2400}

start_time=$SECONDS
step_time=$SECONDS
step() {
    local now=$SECONDS
    if [ -n "${step_name:-}" ]; then
        printf '   %s took %d s\n' "$step_name" $((now - step_time))
    fi
    step_name=$1
    step_time=$now
    printf '== fresh machine: %s\n' "$1"
}

# The tools of the check itself, on this machine (never inside the roots, where only the
# README's commands install anything).
scripts/install-dependencies.sh --fresh-root >/dev/null

# The README's commands, read from the README itself so that the check and the README can never
# say different things: the first two sh blocks, then the one under "## Installing".
sh_block() { # $1: the heading the block follows ("" for the top of the file), $2: which block
    awk -v heading="$1" -v wanted="$2" '
        heading == "" || $0 == heading { armed = 1 }
        armed && /^```sh$/ { inside = 1; count++; next }
        inside && /^```$/ { inside = 0; if (count == wanted) exit; next }
        inside && count == wanted { print }' README.md
}
start_command=$(sh_block "" 1)
test_command=$(sh_block "" 2)
install_block=$(sh_block "## Installing" 1)
mapfile -t install_lines <<<"$install_block"
if [ -z "$start_command" ] || [ -z "$test_command" ] || [ ${#install_lines[@]} -ne 3 ]; then
    echo "The README's commands were not found where this check looks for them" >&2
    exit 1
fi

work=$(mktemp -d /var/tmp/pendrix-fresh.XXXXXX)
build_root=$work/build-root
install_root=$work/install-root
display=
xvfb_pid=
cleanup() {
    local status=$?
    set +e
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    for root in "$build_root" "$install_root"; do
        # Stop whatever the check left running inside the root, then take its mounts down.
        if [ -d "$root/proc" ]; then
            for pid_dir in /proc/[0-9]*; do
                [ "$(readlink "$pid_dir/root" 2>/dev/null)" = "$root" ] && kill -9 "${pid_dir#/proc/}" 2>/dev/null
            done
        fi
        for mount_point in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do
            umount -l "$mount_point"
        done
    done
    if findmnt -rn -o TARGET | grep -qF "$work/"; then
        echo "Mounts under $work are still there; leaving it in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
    printf '== fresh machine: %s after %d s\n' "$([ $status -eq 0 ] && echo passed || echo FAILED)" \
        $((SECONDS - start_time))
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

make_root() { # $1: where
    mmdebstrap --quiet --variant=minbase --include=sudo --skip=cleanup/apt/lists \
        "$suite" "$1" \
        "deb $mirror $suite main" \
        "deb $mirror $suite-updates main" \
        "deb $security $suite-security main"
    cp /etc/resolv.conf "$1/etc/resolv.conf"
    # Like the name servers, the certificate authorities that this machine's own network needs
    # (a proxy in front of the npm registry may sign with one only the host trusts), for Node.js
    # only: the root's own trust store stays as Debian made it.
    local host_ca=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt}
    if [ -f "$host_ca" ]; then
        cp "$host_ca" "$1/etc/host-network-ca.crt"
    fi
    chroot "$1" useradd --create-home --shell /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD:ALL" >"$1/etc/sudoers.d/$user"
    chmod 0440 "$1/etc/sudoers.d/$user"
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    mount --make-rslave "$1/dev"
    mount -t sysfs sysfs "$1/sys"
    mkdir -p "$1/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$1/tmp/.X11-unix"
}

as_user() { # $1: root, $2: command, run in the project folder as the user with sudo rights
    chroot "$1" runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
        PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$display" LANG=C.UTF-8 \
        NODE_EXTRA_CA_CERTS=/etc/host-network-ca.crt \
        bash -c "cd ~/pendrix && $2"
}

copy_tree() { # $1: root; the committed tree, as a clone would have it
    mkdir -p "$1$home/pendrix"
    git -C "$project" archive HEAD | tar -x -C "$1$home/pendrix"
    chroot "$1" chown -R "$user:$user" "$home/pendrix"
}

# Finds the window by its title, then presses its Exit button (the button row is the window's
# last row: Generate, Details, Exit).
close_window_through_exit() { # $1: pid of the command that started it, $2: seconds to wait
    local deadline=$((SECONDS + $2)) window=
    while [ -z "$window" ]; do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Pendrix KMZ Generator$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        if ! kill -0 "$1" 2>/dev/null; then
            echo "The command ended before the window appeared" >&2
            return 1
        fi
        if [ $SECONDS -ge $deadline ]; then
            echo "The window did not appear within $2 s" >&2
            return 1
        fi
        sleep 3
    done
    echo "   window \"Pendrix KMZ Generator\" is up"
    sleep 1
    eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
    DISPLAY=$display xdotool mousemove --window "$window" 220 $((HEIGHT - 22)) click 1
    local status=0
    timeout 30 tail --pid="$1" -f /dev/null || status=$?
    [ $status -eq 0 ] || { echo "The window did not close through Exit" >&2; return 1; }
    wait "$1" || { echo "The start command failed after the window closed" >&2; return 1; }
    echo "   window closed through Exit"
}

step "display"
for number in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || { display=:$number; break; }
done
# Without access control, so that programs in the roots reach it through the shared socket.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -ac >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

step "minimal Debian 12 root for building"
make_root "$build_root"
copy_tree "$build_root"

step "README start command (window under Xvfb, closed through Exit)"
echo "   \$ $start_command"
as_user "$build_root" "$start_command" &
close_window_through_exit $! "$window_timeout"

step "README test command"
echo "   \$ $test_command"
as_user "$build_root" "$test_command"

step "package, as Installing says"
for line in "${install_lines[@]:0:2}"; do
    echo "   \$ $line"
    as_user "$build_root" "$line"
done
packages=("$build_root$home"/pendrix/build/pendrix-kmz-generator_*_amd64.deb)
[ -f "${packages[0]}" ] || { echo "No package was built" >&2; exit 1; }

step "minimal Debian 12 root for installing"
make_root "$install_root"
mkdir -p "$install_root$home/pendrix/build"
cp "${packages[0]}" "$install_root$home/pendrix/build/"
git -C "$project" archive HEAD examples | tar -x -C "$install_root$home/pendrix"
chroot "$install_root" chown -R "$user:$user" "$home/pendrix"

step "install the package, as Installing says"
echo "   \$ ${install_lines[2]}"
# apt asks before it installs the package's dependencies; the user answers yes.
{ yes || true; } | as_user "$install_root" "${install_lines[2]}"

step "installed converter on the example drive"
# A settings folder of its own, so that nothing but the logs decides the result.
report=$(as_user "$install_root" 'XDG_CONFIG_HOME=$(mktemp -d) PendrixToKMZ.exe ~/drive.kmz examples/drive-gps.txt examples/drive-px.txt')
printf '%s\n' "$report" | tail -n 3 | sed 's/^/   /'
printf '%s\n' "$report" | grep -q 'Matched 360 of 360' ||
    { echo "The installed converter did not match all 360 readings" >&2; exit 1; }
kmz=$install_root$home/drive.kmz
unzip -tq "$kmz" >/dev/null
placemarks=$(unzip -p "$kmz" doc.kml | grep -o '<Placemark' | wc -l)
echo "   drive.kmz reads back: doc.kml with $placemarks placemarks"
[ "$placemarks" -ge 361 ]

step "installed window from its menu entry"
exec_line=$(sed -n 's/^Exec=//p' "$install_root/usr/share/applications/org.pendrix.KMZGenerator.desktop")
as_user "$install_root" "$exec_line" &
close_window_through_exit $! 120

step "done"
