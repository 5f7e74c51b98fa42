; The Windows installer of Vantorel, built on Linux with makensis (Debian's
; nsis) by scripts/package-windows.sh, which defines:
;   VERSION   the program's version, 0.1.0
;   STAGE     the folder holding the zip's files: vantorel.exe,
;             vantorel-cli.exe, README-Windows.txt, LICENSE.txt
;   ICON      the program's icon
;   OUTFILE   the installer to write
;
; It installs for every user of the machine, in Program Files, with two
; Start-menu entries and an uninstaller that Windows lists under its apps.
; It claims no file type: .SAV files stay the game's.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantorel"
!define FOLLOW_ENTRY "Vantorel - Follow the game in progress"

Name "Vantorel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vantorel"
; A second install goes where the first went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vantorel"
VIAddVersionKey "FileDescription" "Vantorel installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Vantorel"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}\vantorel.exe"
    File "${STAGE}\vantorel-cli.exe"
    File "${STAGE}\README-Windows.txt"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; Straight in the Start menu's programs, as Windows 10 and 11 show them.
    CreateShortcut "$SMPROGRAMS\Vantorel.lnk" "$INSTDIR\vantorel.exe" "" "$INSTDIR\vantorel.exe" 0 \
        SW_SHOWNORMAL "" "Score history charts for Civilization III saved games"
    CreateShortcut "$SMPROGRAMS\${FOLLOW_ENTRY}.lnk" "$INSTDIR\vantorel.exe" "--follow" \
        "$INSTDIR\vantorel.exe" 0 SW_SHOWNORMAL "" "Chart each save as the game writes it"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vantorel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Vantorel developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantorel.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Vantorel.lnk"
    Delete "$SMPROGRAMS\${FOLLOW_ENTRY}.lnk"
    ; Only what the installer put there: a file of the user's in the folder
    ; keeps it.
    Delete "$INSTDIR\vantorel.exe"
    Delete "$INSTDIR\vantorel-cli.exe"
    Delete "$INSTDIR\README-Windows.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
