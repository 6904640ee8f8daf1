#!/usr/bin/env bash
# Lets the desktop's search find Dorvane's notes: GNOME Shell's search provider (read from the
# system's data folders only, so it goes to /usr/local/share, with sudo when not root) and the
# KRunner plugin (read from the user's data folder). Both ask the app on its bus name.
set -euo pipefail
data="${XDG_DATA_HOME:-$HOME/.local/share}"

gnome_dir=/usr/local/share/gnome-shell/search-providers
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo mkdir -p "$gnome_dir"
$sudo tee "$gnome_dir/com.brenvik.dorvane.search-provider.ini" >/dev/null <<'INI'
[Shell Search Provider]
DesktopId=dorvane.desktop
BusName=com.brenvik.dorvane
ObjectPath=/com/brenvik/dorvane/SearchProvider
Version=2
INI

mkdir -p "$data/krunner/dbusplugins"
cat > "$data/krunner/dbusplugins/dorvane.desktop" <<'DESKTOP'
[Desktop Entry]
Name=Dorvane
Comment=Notes in Dorvane
Icon=dorvane
Type=Service
X-KDE-ServiceTypes=Plasma/Runner
X-KDE-PluginInfo-Name=dorvane
X-KDE-PluginInfo-EnabledByDefault=true
X-Plasma-API=DBus
X-Plasma-DBusRunner-Service=com.brenvik.dorvane
X-Plasma-DBusRunner-Path=/com/brenvik/dorvane/krunner
DESKTOP
echo "Search providers installed; log out and in (GNOME) or restart KRunner to pick them up."
