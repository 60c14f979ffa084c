#!/usr/bin/env bash
# Puts the stand-ins where the installer's start looks for PowerShell and msiexec, in the Wine
# prefix of the Windows tests (a CTest fixture):
# - in Wine's own Windows folder (SYSTEMROOT as Wine sets it, and on the PATH by name), in place of
#   Wine's stubs;
# - in C:\msiexec-only, a Windows folder with msiexec and no PowerShell.
#   place_stand_ins.sh PREFIX POWERSHELL_EXE MSIEXEC_EXE
set -euo pipefail

prefix="$1" powershell="$2" msiexec="$3"
system32="$prefix/drive_c/windows/system32"
mkdir -p "$system32/WindowsPowerShell/v1.0" "$prefix/drive_c/msiexec-only/System32"
cp "$powershell" "$system32/WindowsPowerShell/v1.0/powershell.exe"
cp "$msiexec" "$system32/msiexec.exe"
cp "$msiexec" "$prefix/drive_c/msiexec-only/System32/msiexec.exe"
