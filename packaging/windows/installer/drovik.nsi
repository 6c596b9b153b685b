; The Windows client's installer: for the current user, without elevation. It installs the
; deployed folder into the user's programs, with a Start-menu entry and an uninstaller that
; Windows lists under the user's Uninstall key. As the self-update starts it, it first waits for
; the running client to end, then replaces it and starts the new version.
; makensis -DVERSION=<x.y.z> -DSOURCE=<deployed folder> -DOUTFILE=<drovik_setup.exe> drovik.nsi
!ifndef VERSION | SOURCE | OUTFILE
  !error "pass -DVERSION=, -DSOURCE= and -DOUTFILE="
!endif

Unicode true
; An x86 installer does nothing under a 64-bit-only Wine and still exits 0.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP "Drovik OS"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DrovikOS"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Drovik OS"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} installer"
VIAddVersionKey "LegalCopyright" "Drovik developers"
; The update shows its progress and closes by itself: nothing to answer.
AutoCloseWindow true
ShowInstDetails nevershow
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The running client holds its lock file open without sharing; it can be opened once the client
; has ended. Waits up to 30 s.
!macro WaitForClient
  StrCpy $1 0
  ; No lock file: no client has run for this user.
  IfFileExists "$LOCALAPPDATA\Drovik OS\drovik.lock" wait_for_client no_client
  wait_for_client:
    ClearErrors
    FileOpen $0 "$LOCALAPPDATA\Drovik OS\drovik.lock" a
    IfErrors 0 client_ended
    IntOp $1 $1 + 1
    IntCmp $1 120 client_still_running
    Sleep 250
    Goto wait_for_client
  client_still_running:
    MessageBox MB_ICONSTOP|MB_OK "${APP} is still running: close it and start the installer again." /SD IDOK
    SetErrorLevel 2
    Quit
  client_ended:
    FileClose $0
  no_client:
!macroend

Section "Install"
  !insertmacro WaitForClient
  SetOutPath "$INSTDIR"
  ; What the earlier version brought and this one does not is not left behind.
  RMDir /r "$INSTDIR"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\drovik.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Drovik"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\drovik.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; A silent install (an administrator's, or a first install by script) starts nothing.
  IfSilent +2
  Exec '"$INSTDIR\drovik.exe"'
SectionEnd

Section "Uninstall"
  !insertmacro WaitForClient
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir /r "$INSTDIR"
SectionEnd
