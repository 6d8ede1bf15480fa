; SPDX-License-Identifier: GPL-3.0-or-later

; The Windows installer: both programs into Program Files with the user guide, the licence, the
; third-party notices and the example logs, Start-menu entries for the program (with its icon)
; and for the user guide, a last page that offers to run the program, and an uninstaller (listed
; under Apps and Features). Built by scripts/package-windows.sh:
;   makensis -DVERSION=x.y.z -DSTAGE=folder-with-the-files -DICON=file.ico -DOUTFILE=setup.exe
; A 64-bit installer for 64-bit programs (it also runs under a Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define PRODUCT "Pendrix KMZ Generator"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PendrixKMZGenerator"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
ManifestDPIAware true
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "Pendrix"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Ticked unless the user unticks it; a silent install (/S) shows no page and runs nothing.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}\PendrixKMZGenerator.exe"
    File "${STAGE}\PendrixToKMZ.exe"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\THIRD-PARTY-NOTICES.txt"
    SetOutPath "$INSTDIR\examples"
    File "${STAGE}\examples\drive-gps.txt"
    File "${STAGE}\examples\drive-px.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The user guide opens in the editor that .txt files open in (Notepad).
    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\${PRODUCT} User Guide.lnk" "$INSTDIR\README.txt"

    ; The window keeps path.ini in the folder it starts in: the user's own folder, which each
    ; user may write (Program Files is not). The shell expands the variable when it starts it.
    StrCpy $OUTDIR "%USERPROFILE%"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\PendrixKMZGenerator.exe" "" \
        "$INSTDIR\PendrixKMZGenerator.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pendrix"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\PendrixKMZGenerator.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT} User Guide.lnk"
    Delete "$INSTDIR\PendrixKMZGenerator.exe"
    Delete "$INSTDIR\PendrixToKMZ.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\examples\drive-gps.txt"
    Delete "$INSTDIR\examples\drive-px.txt"
    Delete "$INSTDIR\Uninstall.exe"
    ; Only when empty: nothing the user put there goes.
    RMDir "$INSTDIR\examples"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The program as the Start-menu entry starts it: in the user's own folder, where it keeps
; path.ini (Program Files is not writable once the installer's rights are gone).
Function RunProgram
    SetOutPath "$PROFILE"
    Exec '"$INSTDIR\PendrixKMZGenerator.exe"'
FunctionEnd
