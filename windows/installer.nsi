; vrk-setup.exe: installs vrk.exe and TarVRK.exe in Program Files\vrk, puts
; that folder on the user's PATH, adds "Add to .tvrk archive" to Explorer's
; menu of files and folders, opens .tvrk files with TarVRK (which unpacks
; them), and leaves an uninstaller that takes all of it away again.
; Built by scripts/build-windows.sh:
;   makensis -DVERSION=x.y.z -DPROGRAMS=folder -DOUTFILE=file installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "StrFunc.nsh"
!include "WinMessages.nsh"
${StrStr}
${UnStrRep}

!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vrk"
!define ARCHIVE_CLASS "vrk.tvrk"
!define MENU_VERB "vrk.AddToTvrk"

Name "vrk ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\vrk"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
Icon "vrk.ico"
UninstallIcon "vrk.ico"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "vrk"
VIAddVersionKey "FileDescription" "vrk and TarVRK installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "vrk developers"
VIAddVersionKey "LegalCopyright" "see LICENSE"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "vrk and TarVRK"
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}/vrk.exe"
  File "${PROGRAMS}/TarVRK.exe"
  File "/oname=LICENSE.txt" "../LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; .tvrk files open with TarVRK, which unpacks them beside themselves.
  WriteRegStr HKLM "${CLASSES}\.tvrk" "" "${ARCHIVE_CLASS}"
  WriteRegStr HKLM "${CLASSES}\${ARCHIVE_CLASS}" "" "TarVRK archive"
  WriteRegStr HKLM "${CLASSES}\${ARCHIVE_CLASS}\DefaultIcon" "" "$INSTDIR\TarVRK.exe,0"
  WriteRegStr HKLM "${CLASSES}\${ARCHIVE_CLASS}\shell\open" "" "Unpack with TarVRK"
  WriteRegStr HKLM "${CLASSES}\${ARCHIVE_CLASS}\shell\open\command" "" '"$INSTDIR\TarVRK.exe" "%1"'

  ; "Add to .tvrk archive" for every file and every folder.
  WriteRegStr HKLM "${CLASSES}\*\shell\${MENU_VERB}" "" "Add to .tvrk archive"
  WriteRegStr HKLM "${CLASSES}\*\shell\${MENU_VERB}" "Icon" "$INSTDIR\TarVRK.exe,0"
  WriteRegStr HKLM "${CLASSES}\*\shell\${MENU_VERB}\command" "" '"$INSTDIR\TarVRK.exe" "%1"'
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${MENU_VERB}" "" "Add to .tvrk archive"
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${MENU_VERB}" "Icon" "$INSTDIR\TarVRK.exe,0"
  WriteRegStr HKLM "${CLASSES}\Directory\shell\${MENU_VERB}\command" "" '"$INSTDIR\TarVRK.exe" "%1"'

  ; The user's PATH gains the folder once.
  ReadRegStr $0 HKCU "Environment" "Path"
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 == ""
    ${If} $0 == ""
      WriteRegExpandStr HKCU "Environment" "Path" "$INSTDIR"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$0;$INSTDIR"
    ${EndIf}
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "vrk ${VERSION} (vrk and TarVRK)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "vrk developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\TarVRK.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  Delete "$INSTDIR\vrk.exe"
  Delete "$INSTDIR\TarVRK.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; Only what the installer made: the association is taken back only while
  ; it is still ours.
  ReadRegStr $0 HKLM "${CLASSES}\.tvrk" ""
  ${If} $0 == "${ARCHIVE_CLASS}"
    DeleteRegKey HKLM "${CLASSES}\.tvrk"
  ${EndIf}
  DeleteRegKey HKLM "${CLASSES}\${ARCHIVE_CLASS}"
  DeleteRegKey HKLM "${CLASSES}\*\shell\${MENU_VERB}"
  DeleteRegKey HKLM "${CLASSES}\Directory\shell\${MENU_VERB}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The folder leaves the user's PATH wherever it stands in it.
  ReadRegStr $0 HKCU "Environment" "Path"
  ${UnStrRep} $1 ";$0;" ";$INSTDIR;" ";"
  StrCpy $1 $1 "" 1
  StrCpy $1 $1 -1
  ${If} $1 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" "$1"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
SectionEnd
