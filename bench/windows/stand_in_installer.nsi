; Until the project has its own installer, the benchmark sizes this one: the deployed folder
; packed the way the project's installer is to pack it (64-bit, solid LZMA), with nothing else.
; makensis -DSOURCE=<deployed folder> -DOUTFILE=<installer.exe> stand_in_installer.nsi
!ifndef SOURCE | OUTFILE
  !error "pass -DSOURCE= and -DOUTFILE="
!endif

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

Name "Drovik OS"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Drovik OS"
Page instfiles

Section
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
SectionEnd
