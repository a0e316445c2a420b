; Installer of the Windows client: IKervoOtomotivSetup.exe, built by "scripts/windows installer"
; with makensis from Debian. It installs the program folder that "scripts/windows client"
; gathers (kervo.exe, its DLLs and Qt's plugins) for the user who runs it, without administrator
; rights, so that the program's own update (which starts the setup with "/silent") needs no
; elevation prompt. makensis gets:
;   /DDEPLOY=folder     the program folder to install
;   /DRELEASE=number    the release number
;   /DOUTFILE=path      the installer to write
; "/silent" (as the update passes it) or NSIS's own "/S" installs without a window; the installed
; program is started afterwards unless "/nostart" is given too.

; A 64-bit setup, as the program: Windows runs it natively (and Wine without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifndef DEPLOY
  !error "makensis /DDEPLOY=<program folder> is required"
!endif
!ifndef RELEASE
  !error "makensis /DRELEASE=<number> is required"
!endif
!ifndef OUTFILE
  !define OUTFILE "IKervoOtomotivSetup.exe"
!endif

!define PRODUCT "KERVO Otomotiv Online Sipariş Programı"
!define PRODUCT_SHORT "IKervo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\IKervoOtomotiv"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_SHORT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${RELEASE}"

VIProductVersion "${RELEASE}.0.0.0"
VIAddVersionKey /LANG=1055 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1055 "CompanyName" "KERVO Otomotiv"
VIAddVersionKey /LANG=1055 "LegalCopyright" "KERVO Otomotiv"
VIAddVersionKey /LANG=1055 "FileDescription" "${PRODUCT} Kurulumu"
VIAddVersionKey /LANG=1055 "FileVersion" "${RELEASE}.0.0.0"
VIAddVersionKey /LANG=1055 "ProductVersion" "${RELEASE}.0.0.0"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kervo.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

Var StartAfter

Function .onInit
  StrCpy $StartAfter "1"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/silent" $R1
  ${IfNot} ${Errors}
    SetSilent silent
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/nostart" $R1
  ${IfNot} ${Errors}
    StrCpy $StartAfter "0"
  ${EndIf}
FunctionEnd

Section "Program" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; The update starts the setup while the old program is ending: wait for kervo.exe to be free.
  StrCpy $R2 0
  ${Do}
    ClearErrors
    FileOpen $R3 "$INSTDIR\kervo.exe" a
    ${IfNot} ${Errors}
      FileClose $R3
      ${Break}
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\kervo.exe"
      ${Break}
    ${EndIf}
    IntOp $R2 $R2 + 1
    ${If} $R2 > 50
      ${Break}
    ${EndIf}
    Sleep 200
  ${Loop}
  ; Plugins of an earlier release that this one no longer has must not stay.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\iconengines"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\networkinformation"
  File /r "${DEPLOY}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT_SHORT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT_SHORT}\${PRODUCT}.lnk" "$INSTDIR\kervo.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT_SHORT}\Kaldır.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${RELEASE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "KERVO Otomotiv"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kervo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; A silent setup is the program's update: the new release starts where the old one ended.
  ${If} ${Silent}
  ${AndIf} $StartAfter == "1"
    Exec '"$INSTDIR\kervo.exe"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT_SHORT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT_SHORT}\Kaldır.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT_SHORT}"
  ; Only the program folder: the user's settings (ayar.ini) live in the application data folder
  ; and stay.
  RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
