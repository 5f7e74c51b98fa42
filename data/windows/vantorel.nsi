; The Windows installer of Vantorel, built on Linux with makensis (Debian's
; nsis) by scripts/package-windows.sh, which defines:
;   VERSION   the program's version, 0.1.0
;   STAGE     the folder holding the zip's files: vantorel.exe,
;             vantorel-cli.exe, README-Windows.txt, LICENSE.txt
;   ICON      the program's icon
;   OUTFILE   the installer to write
;
; By default it installs for the user who runs it, with no administrator
; rights: in %LOCALAPPDATA%\Programs\Vantorel (the user's own program
; folder), with the user's Start-menu entries and an uninstaller listed
; under HKCU. All users is the other choice, on the first page or with
; /AllUsers: Program Files, the Start menu of every user and HKLM, which
; needs administrator rights. The installer asks for them only then, by
; starting itself again elevated, so that a per-user install never brings
; up the UAC prompt. (MultiUser.nsh would ask for them at every start of an
; administrator's installer: it needs the "highest" execution level for its
; page.)
;
; Switches: /S installs without a question, for the current user;
; /CurrentUser and /AllUsers choose the mode (and skip the page); /D=FOLDER,
; last, chooses the folder. A silent /AllUsers without administrator rights
; ends at once with 740 (ERROR_ELEVATION_REQUIRED), installing nothing. The
; uninstaller takes /S as well; the entry under Apps runs it with the mode it
; was installed in.
;
; It claims no file type: .SAV files stay the game's.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantorel"
!define FOLLOW_ENTRY "Vantorel - Follow the game in progress"
!define ERROR_ELEVATION_REQUIRED 740
; FOLDERID_UserProgramFiles: %LOCALAPPDATA%\Programs, where Windows puts
; programs installed for one user.
!define FOLDERID_USER_PROGRAM_FILES "{5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}"

Name "Vantorel"
OutFile "${OUTFILE}"
; No InstallDir: the mode chooses the folder (see SetMode), unless /D= has.

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vantorel"
VIAddVersionKey "FileDescription" "Vantorel installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3 or later"

Var AllUsers      ; 1 to install for every user, empty for the current one
Var Admin         ; 1 when this process has administrator rights
Var ModeGiven     ; 1 when the command line chose the mode
Var FolderGiven   ; 1 when /D= chose the folder
Var ForMe         ; the page's two choices
Var ForEveryone

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Sets $Admin. Under UAC an administrator's unelevated process counts as a
; user's, as it must: it cannot write Program Files or HKLM.
!macro FindRights
    UserInfo::GetAccountType
    Pop $0
    StrCpy $Admin ""
    ${If} $0 == "Admin"
        StrCpy $Admin 1
    ${EndIf}
!macroend

; Reads /AllUsers and /CurrentUser into $AllUsers and $ModeGiven; both at
; once end the program with 2.
!macro ReadModeSwitches
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
        StrCpy $ModeGiven 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
        ${If} $AllUsers == 1
            ${IfNot} ${Silent}
                MessageBox MB_OK|MB_ICONSTOP "Choose one of /AllUsers and /CurrentUser."
            ${EndIf}
            SetErrorLevel 2
            Quit
        ${EndIf}
        StrCpy $ModeGiven 1
    ${EndIf}
!macroend

; Sets $0 to the user's own programs folder.
!macro UserProgramsFolder
    GetKnownFolderPath $0 ${FOLDERID_USER_PROGRAM_FILES}
    ${If} $0 == ""
        StrCpy $0 "$LOCALAPPDATA\Programs"
    ${EndIf}
!macroend

; Where Start-menu entries, $SMPROGRAMS, and SHCTX, the uninstall entry's
; hive, point: the current user's or every user's.
!macro UseContext
    ${If} $AllUsers == 1
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
!macroend

Function SetMode
    !insertmacro UseContext
    ${If} $FolderGiven == 1
        Return
    ${EndIf}
    ; A second install of the same mode goes where the first went.
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR != ""
        Return
    ${EndIf}
    ${If} $AllUsers == 1
        StrCpy $INSTDIR "$PROGRAMFILES64\Vantorel"
    ${Else}
        !insertmacro UserProgramsFolder
        StrCpy $INSTDIR "$0\Vantorel"
    ${EndIf}
FunctionEnd

; Starts this installer again with administrator rights, for every user,
; and ends this one; the UAC prompt asks for them. Back on the page when they
; are refused.
Function InstallElevated
    ClearErrors
    ExecShell "runas" "$EXEPATH" "/AllUsers"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONEXCLAMATION \
            "Installing for everyone needs an administrator's rights. Choose $\"Only for me$\" to install without them."
        Abort
    ${EndIf}
    Quit
FunctionEnd

Function .onInit
    !insertmacro FindRights
    ; /D= has set the folder before this runs.
    ${If} $INSTDIR != ""
        StrCpy $FolderGiven 1
    ${EndIf}
    !insertmacro ReadModeSwitches
    ${If} $AllUsers == 1
    ${AndIf} $Admin != 1
        ${If} ${Silent}
            SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
            Quit
        ${EndIf}
        Call InstallElevated
    ${EndIf}
    Call SetMode
FunctionEnd

Function ShieldOnNext
    GetDlgItem $0 $HWNDPARENT 1
    ${NSD_GetState} $ForEveryone $1
    ${If} $1 == ${BST_CHECKED}
    ${AndIf} $Admin != 1
        SendMessage $0 ${BCM_SETSHIELD} 0 1
    ${Else}
        SendMessage $0 ${BCM_SETSHIELD} 0 0
    ${EndIf}
FunctionEnd

Function ModePage
    ${If} $ModeGiven == 1
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose who will use Vantorel on this computer."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u \
        "Vantorel can be installed for you alone, with no administrator rights, or for everyone who uses this computer."
    Pop $0
    ${NSD_CreateRadioButton} 10u 32u -10u 12u "Only for me (recommended)"
    Pop $ForMe
    ${NSD_CreateLabel} 22u 45u -22u 12u "In your own programs folder; no administrator rights needed."
    Pop $0
    ${NSD_CreateRadioButton} 10u 64u -10u 12u "For everyone who uses this computer"
    Pop $ForEveryone
    ${NSD_CreateLabel} 22u 77u -22u 12u "In Program Files; needs an administrator's rights."
    Pop $0
    ${If} $AllUsers == 1
        ${NSD_Check} $ForEveryone
    ${Else}
        ${NSD_Check} $ForMe
    ${EndIf}
    ${NSD_OnClick} $ForMe ShieldOnNext
    ${NSD_OnClick} $ForEveryone ShieldOnNext
    Call ShieldOnNext
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ForEveryone $0
    StrCpy $AllUsers ""
    ${If} $0 == ${BST_CHECKED}
        StrCpy $AllUsers 1
        ${If} $Admin != 1
            Call InstallElevated
        ${EndIf}
    ${EndIf}
    ; The Next button of the pages that follow has no shield.
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${BCM_SETSHIELD} 0 0
    Call SetMode
FunctionEnd

Section "Vantorel"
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

    ${If} $AllUsers == 1
        StrCpy $0 "/AllUsers"
    ${Else}
        StrCpy $0 "/CurrentUser"
    ${EndIf}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Vantorel"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Vantorel developers"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantorel.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" $0'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" $0 /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Function un.onInit
    !insertmacro FindRights
    !insertmacro ReadModeSwitches
    ; Started by hand, without a mode: the machine's entry names this
    ; folder when it was installed for everyone.
    ${If} $ModeGiven != 1
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 == $INSTDIR
            StrCpy $AllUsers 1
        ${EndIf}
    ${EndIf}
    ${If} $AllUsers == 1
    ${AndIf} $Admin != 1
        ${If} ${Silent}
            SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
            Quit
        ${EndIf}
        ; _?= keeps the elevated copy in this folder's place.
        ExecShell "runas" "$EXEPATH" "/AllUsers _?=$INSTDIR"
        Quit
    ${EndIf}
    !insertmacro UseContext
FunctionEnd

Section "Uninstall"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    Delete "$SMPROGRAMS\Vantorel.lnk"
    Delete "$SMPROGRAMS\${FOLLOW_ENTRY}.lnk"
    ; Only what the installer put there: a file of the user's in the folder
    ; keeps it.
    Delete "$INSTDIR\vantorel.exe"
    Delete "$INSTDIR\vantorel-cli.exe"
    Delete "$INSTDIR\README-Windows.txt"
    Delete "$INSTDIR\LICENSE.txt"
    ; The uninstaller runs from a copy in the temporary folder; the copy
    ; that the user started may still be ending and holding this one for a
    ; moment.
    StrCpy $2 0
    ${Do}
        Delete "$INSTDIR\Uninstall.exe"
        ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
        ${OrIf} $2 >= 100
            ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
        Sleep 100
    ${Loop}
    RMDir "$INSTDIR"
    ; The user's programs folder goes too when nothing else is in it, as it
    ; was before this install made it; Windows makes it again for the next
    ; program that asks.
    ${If} $AllUsers != 1
        !insertmacro UserProgramsFolder
        ${GetParent} "$INSTDIR" $1
        ${If} $0 == $1
            RMDir "$0"
        ${EndIf}
    ${EndIf}
SectionEnd
