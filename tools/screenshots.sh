#!/bin/bash
# Screenshots of the guardian for the README, made under a private Xvfb in a copy
# of the prepared Wine prefix (code page 936), with a sample 进程守护.ini so the
# windows show content. Writes docs/screenshots/NAME.png.
#
#   tools/screenshots.sh [--cp 936|1252] [--out DIR]
#
# --cp 1252 shows the guardian under the other ANSI code page (its texts must look
# the same); --out writes the pictures elsewhere (e.g. build/screenshots/cp1252).
#
# One more shot is one function that brings the guardian into the state to show
# (xdotool clicks at points of the main window in its layout's pixels, and keys),
# and one line `shot NAME FUNCTION` at the end. The picture covers every visible
# window of the guardian, so a dialog is shown over the main window.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
. tools/wine/common.sh

cp=936 out=docs/screenshots
while [ $# -gt 0 ]; do
    case "$1" in
        --cp) cp=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) echo "usage: tools/screenshots.sh [--cp 936|1252] [--out DIR]" >&2; exit 2 ;;
    esac
done

tools/install-deps.sh
tools/build.sh win32 ProcessGuardian >/dev/null
wine_dir=build/win32/wine
tools/wine/prepare.sh "$wine_dir" >/dev/null
mkdir -p "$out"

tmp=$(mktemp -d /tmp/pgshots.XXXXXX)
cleanup() {
    WINEPREFIX="$tmp/prefix" wineserver -k 2>/dev/null || true
    stop_xvfb "$tmp/xvfb.pid"
    rm -rf "$tmp"
}
trap cleanup EXIT
private_prefix "$wine_dir/prefix" "$tmp"
export WINEPREFIX="$tmp/prefix" HOME="$tmp/home"
use_codepage "$wine_dir" "$cp"
start_xvfb "$tmp/xvfb.pid"

# The sample file: three guarded programs and the mail settings (GBK, CR LF).
iconv -f UTF-8 -t GBK <<'EOF' | sed 's/$/\r/' >"$tmp/docs/进程守护.ini"
[发信参数]
SMTP服务器=smtp.qq.com
服务器端口=587
用户名=guard@qq.com
密码=shown-as-dots
收信邮箱=guard@qq.com
[1]
窗口标题=记事本
窗口类名=Notepad
文件名称=notepad.exe
运行目录=C:\Windows\
[2]
窗口标题=行情服务
窗口类名=QuoteServerWnd
文件名称=QuoteServer.exe
运行目录=D:\行情\
[3]
窗口标题=
窗口类名=
文件名称=backup.exe
运行目录=D:\工具\
EOF

main_title="Kavrel进程守护1.0(Brenhollow论坛)"

# The guardian's visible top-level X windows (main window, dialogs, open menus).
guardian_windows() {
    xdotool search --onlyvisible --classname '^processguardian\.exe$' 2>/dev/null || true
}

main_window() {
    local id
    for _ in $(seq 1 200); do
        for id in $(guardian_windows); do
            [ "$(xdotool getwindowname "$id")" = "$main_title" ] && { echo "$id"; return 0; }
        done
        sleep 0.05
    done
    echo "the guardian's main window did not appear" >&2
    return 1
}

# The add dialog: the guardian's window with the empty title, 380 pixels wide.
dialog_window() {
    local id
    for _ in $(seq 1 200); do
        for id in $(guardian_windows); do
            [ -z "$(xdotool getwindowname "$id")" ] &&
                xwininfo -id "$id" | grep -q 'Width: 380$' && { echo "$id"; return 0; }
        done
        sleep 0.05
    done
    echo "the add dialog did not appear" >&2
    return 1
}

# The main window's client area starts below the caption and inside the frame
# that Wine draws on it (the add dialog's frame is alike).
frame_x=3 frame_y=22

# click_main X Y [BUTTON]: a click at a point of the main window's client area,
# in the layout's pixels.
click_main() {
    xdotool mousemove --window "$(main_window)" $(($1 + frame_x)) $(($2 + frame_y)) click "${3:-1}"
}

# Waits until the screen has stopped changing: the windows have painted.
settle() {
    local before after
    before=$(import -window root -depth 8 rgb:- | md5sum)
    for _ in $(seq 1 40); do
        sleep 0.25
        after=$(import -window root -depth 8 rgb:- | md5sum)
        [ "$after" = "$before" ] && return 0
        before=$after
    done
}

# shot NAME FUNCTION: runs FUNCTION, then saves NAME.png: the part of the screen
# that the guardian's visible windows cover (a dialog together with the main
# window beneath it).
shot() {
    local name=$1 fn=$2 id x y w h left=100000 top=100000 right=0 bottom=0
    "$fn"
    xdotool mousemove 0 0  # no pointer over the windows
    settle
    for id in $(guardian_windows); do
        read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF }
            /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
            END { print x, y, w, h }')
        [ "$w" -gt 1 ] && [ "$h" -gt 1 ] || continue  # Wine's hidden IME windows
        [ "$x" -lt "$left" ] && left=$x
        [ "$y" -lt "$top" ] && top=$y
        [ $((x + w)) -gt "$right" ] && right=$((x + w))
        [ $((y + h)) -gt "$bottom" ] && bottom=$((y + h))
    done
    [ "$right" -gt 0 ] || { echo "no window of the guardian to show" >&2; return 1; }
    # No dates or other metadata: the same picture gives the same file.
    import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage -strip \
        -define png:exclude-chunks=date,time "$out/$name.png"
    echo "screenshot: $out/$name.png"
}

# --- the states to show --------------------------------------------------------

list_page() {
    click_main 60 60  # the tab 程序列表 (高级选择夹1 is at 20, 50)
}

settings_page() {
    click_main 60 60  # the tab 程序列表 takes the focus,
    xdotool key Right  # the next one is 设置
}

add_dialog() {
    click_main 60 60      # the tab 程序列表
    click_main 300 250 3  # right click below the rows: the menu offers 添加
    click_main 320 262    # its item (the menu opens 3 px right and down of the pointer)
    dialog_window >/dev/null
}

# The finder (图片框1, 32 x 32 at 20, 20) dragged onto the caption of Wine's notepad
# in the screen's top-left corner and let go there: title, class, path and process
# name filled in.
add_dialog_filled() {
    local id notepad=
    env "${CP_ENV[@]}" wine notepad >/dev/null 2>&1 &
    for _ in $(seq 1 200); do
        notepad=$(xdotool search --onlyvisible --classname '^notepad\.exe$' 2>/dev/null | head -n 1) && [ -n "$notepad" ] && break
        sleep 0.05
    done
    [ -n "$notepad" ] || { echo "notepad did not appear" >&2; return 1; }
    xdotool windowsize "$notepad" 180 120 windowmove "$notepad" 0 0
    sleep 0.5
    id=$(dialog_window)
    xdotool mousemove --window "$id" $((36 + frame_x)) $((36 + frame_y)) mousedown 1 sleep 0.3 \
        mousemove 150 60 sleep 0.3 mousemove 90 10 sleep 0.5 mouseup 1
}

# --- start the guardian and take the shots ----------------------------------------

env "${CP_ENV[@]}" wine "$here/build/win32/ProcessGuardian.exe" >/dev/null 2>&1 &
main_window >/dev/null

shot main-list list_page
shot main-settings settings_page
shot add-dialog add_dialog
shot add-dialog-filled add_dialog_filled
