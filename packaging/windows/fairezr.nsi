; The FAIREZR installer for 64-bit Windows, in French. makensis builds it from the deployed
; folder (tools/windows/lib/installer.sh), with these defines:
;
;   FAIREZR_SETTINGS          settings.nsh, written by CMake: version, publisher, home page
;   FAIREZR_PAYLOAD           the File lines that install every file of the deployed folder
;   FAIREZR_PAYLOAD_REMOVAL   the Delete and RMDir lines that remove exactly those files
;   FAIREZR_ICON              the program's icon
;   FAIREZR_OUT_FILE          the installer to write
;   FAIREZR_VERSION           optional: a version other than CMake's, for the upgrade tests
;
; It installs per machine, into "Program Files\FAIREZR" by default, with three Start-menu
; shortcuts (the program, the simulator, the navigator's guide) and an entry in the list of
; installed programs. An installed older or equal version is uninstalled first by its own
; uninstaller, so that the list keeps one entry; the same version is reinstalled only once the
; user said so; a newer one is left alone. Silent with /S (/D=FOLDER for another folder): a failure then ends with exit
; code 2 and its reason on standard error, where an interactive run shows a message box.

!macro REQUIRE_DEFINE NAME
    !ifndef ${NAME}
        !error "makensis needs -D${NAME}, see the top of fairezr.nsi"
    !endif
!macroend
!insertmacro REQUIRE_DEFINE FAIREZR_SETTINGS
!insertmacro REQUIRE_DEFINE FAIREZR_PAYLOAD
!insertmacro REQUIRE_DEFINE FAIREZR_PAYLOAD_REMOVAL
!insertmacro REQUIRE_DEFINE FAIREZR_ICON
!insertmacro REQUIRE_DEFINE FAIREZR_OUT_FILE
!include "${FAIREZR_SETTINGS}"

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; A file that cannot be written stops the installation: by default NSIS offers to skip it, and
; a silent install skips it and reports success.
AllowSkipFiles off

!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\FAIREZR"
!define UNINSTALLER "desinstaller.exe"
!define PROGRAM "fairezr.exe"
!define SIMULATOR "fairezr-sim.exe"
!define PROGRAM_SHORTCUT "$SMPROGRAMS\FAIREZR.lnk"
!define SIMULATOR_SHORTCUT "$SMPROGRAMS\FAIREZR (simulateur).lnk"
!define GUIDE "guide-du-navigateur.html"
!define GUIDE_SHORTCUT "$SMPROGRAMS\Guide FAIREZR.lnk"
; The deepest folder above $INSTDIR that was there before the first installation: the
; uninstaller removes, once empty, the folders below it that the installation made.
!define KEPT_PARENT_VALUE "FolderAboveInstallation"
; The ids of the directory page's two space texts (NSIS's resource.h).
!define IDC_SPACEREQUIRED 1023
!define IDC_SPACEAVAILABLE 1024

; Windows calls and their constants, for the checks NSIS has no instruction for.
!define GENERIC_WRITE 0x40000000
!define CREATE_NEW 1
!define OPEN_EXISTING 3
!define FILE_ATTRIBUTE_NORMAL 0x80
!define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
!define INVALID_HANDLE_VALUE -1
!define ERROR_SHARING_VIOLATION 32
!define ERROR_ALREADY_EXISTS 183
!define FORMAT_MESSAGE_FROM_SYSTEM_IGNORE_INSERTS 0x1200
!define STD_ERROR_HANDLE -12
!define CP_UTF8 65001

!searchparse /noerrors "${FAIREZR_VERSION}" "" VERSION_MAJOR "." VERSION_MINOR "." VERSION_PATCH
!ifndef VERSION_PATCH
    !error "FAIREZR_VERSION must be MAJOR.MINOR.PATCH, not '${FAIREZR_VERSION}'"
!endif

Name "FAIREZR"
Caption "Installation de FAIREZR ${FAIREZR_VERSION}"
UninstallCaption "Désinstallation de FAIREZR"
BrandingText "FAIREZR ${FAIREZR_VERSION}"
OutFile "${FAIREZR_OUT_FILE}"
InstallDir "$PROGRAMFILES64\FAIREZR"
; An update goes where the installed version is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; The installer's own version resource, as Explorer's properties show it.
VIProductVersion "${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}.0"
VIFileVersion "${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}.0"

!define MUI_ICON "${FAIREZR_ICON}"
!define MUI_UNICON "${FAIREZR_ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Lancer FAIREZR"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgramAsUser
!insertmacro MUI_PAGE_FINISH
; The confirm page's label is narrow: the French default, "Désinstallation à partir de :", is cut
; to its first word.
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Dossier :"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "FAIREZR"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${FAIREZR_VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${FAIREZR_VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de FAIREZR ${FAIREZR_VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "${FAIREZR_PUBLISHER}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "${FAIREZR_COPYRIGHT}"

Var OldVersion         ; the version installed before this one, "" when none
Var OldFolder          ; the folder it is installed in
Var OldKeptParent      ; its KEPT_PARENT_VALUE, "" when it has none
Var KeptParent         ; this installation's KEPT_PARENT_VALUE
Var ExistingAncestor   ; the deepest folder of $INSTDIR that was there before the installation
Var CopyStarted        ; 1 once files are copied: a failure from then on removes them again
Var RunningProgram     ; set by FindRunningProgram
Var ErrorText          ; set by SystemErrorText
Var Reported           ; 1 once Fail has said why the installation stops

; The functions both the installer and the uninstaller call; NSIS wants the uninstaller's
; copies to be named un.*.
!macro SHARED_FUNCTIONS un

; Writes the text on the top of the stack, in UTF-8 and ending the line, on standard error
; when the program that started this one gave it one (a script, or "2>file" in cmd).
Function ${un}WriteStandardError
    Exch $0
    Push $1
    Push $2
    Push $3
    Push $4
    System::Call 'kernel32::GetStdHandle(i ${STD_ERROR_HANDLE}) p .r1'
    ${If} $1 P<> 0
    ${AndIf} $1 P<> ${INVALID_HANDLE_VALUE}
        StrCpy $0 "$0$\r$\n"
        System::Call 'kernel32::WideCharToMultiByte(i ${CP_UTF8}, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r2'
        System::Alloc $2
        Pop $3
        System::Call 'kernel32::WideCharToMultiByte(i ${CP_UTF8}, i 0, w r0, i -1, p r3, i r2, p 0, p 0)'
        IntOp $2 $2 - 1
        System::Call 'kernel32::WriteFile(p r1, p r3, i r2, *i .r4, p 0)'
        System::Free $3
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Stops the installation or the uninstallation with the text on the top of the stack: a message
; box, or in silent mode a line on standard error; the exit code is 2.
Function ${un}Fail
    Exch $0
    ${If} ${Silent}
        Push $0
        Call ${un}WriteStandardError
    ${Else}
        MessageBox MB_OK|MB_ICONSTOP "$0"
    ${EndIf}
    Pop $0
    StrCpy $Reported 1
    SetErrorLevel 2
    Abort
FunctionEnd

; Sets $RunningProgram to the program on the top of the stack when it is running. Windows
; lets no one open a running program for writing.
Function ${un}CheckRunning
    Exch $0
    Push $1
    Push $2
    ${If} ${FileExists} "$0"
        System::Call 'kernel32::CreateFileW(w r0, i ${GENERIC_WRITE}, i 0, p 0, i ${OPEN_EXISTING}, i ${FILE_ATTRIBUTE_NORMAL}, p 0) p .r1 ?e'
        Pop $2
        ${If} $1 P<> ${INVALID_HANDLE_VALUE}
            System::Call 'kernel32::CloseHandle(p r1)'
        ${ElseIf} $2 = ${ERROR_SHARING_VIOLATION}
            StrCpy $RunningProgram $0
        ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Sets $RunningProgram to the path of the program of the folder on the top of the stack that
; is running, or to "" when neither runs.
Function ${un}FindRunningProgram
    Exch $0
    StrCpy $RunningProgram ""
    Push "$0\${PROGRAM}"
    Call ${un}CheckRunning
    Push "$0\${SIMULATOR}"
    Call ${un}CheckRunning
    Pop $0
FunctionEnd

; Returns once no program of a folder runs: asks the user to close it and try again, or fails;
; in silent mode it fails at once, saying which program runs. Takes the folder on the top of
; the stack and, below it, what the user is to run again: "l'installation" or
; "la désinstallation".
Function ${un}WaitUntilClosed
    Exch $0
    Exch
    Exch $1
    ${Do}
        Push $0
        Call ${un}FindRunningProgram
        ${If} $RunningProgram == ""
            ${ExitDo}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "FAIREZR est ouvert ($RunningProgram).$\r$\n$\r$\nFermez-le, puis cliquez sur Réessayer." /SD IDCANCEL IDRETRY close_and_retry
        Push "FAIREZR est ouvert ($RunningProgram) : fermez-le, puis relancez $1."
        Call ${un}Fail
    close_and_retry:
    ${Loop}
    Pop $1
    Pop $0
FunctionEnd

Function ${un}RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        Push "FAIREZR s'installe pour tous les utilisateurs de l'ordinateur : l'installer ou le désinstaller demande les droits d'administrateur."
        Call ${un}Fail
    ${EndIf}
FunctionEnd

!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; What an installation puts outside its files, and the files themselves, removed again: by the
; uninstaller, and by an installation that fails midway. Only the files the installer put there
; are deleted, and folders only once empty: what the user keeps in the folder stays.
!macro REMOVE_INSTALLATION
    Delete "${PROGRAM_SHORTCUT}"
    Delete "${SIMULATOR_SHORTCUT}"
    Delete "${GUIDE_SHORTCUT}"
    !include "${FAIREZR_PAYLOAD_REMOVAL}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
!macroend

Function .onInit
    SetShellVarContext all
    Call RequireAdministrator
    ReadRegStr $OldVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $OldFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $OldKeptParent HKLM "${UNINSTALL_KEY}" "${KEPT_PARENT_VALUE}"
    ; A folder deleted by hand leaves an entry with no uninstaller: the installation replaces it.
    ${IfNot} ${FileExists} "$OldFolder\${UNINSTALLER}"
        StrCpy $OldVersion ""
        StrCpy $OldFolder ""
    ${EndIf}
    ${If} $OldVersion != ""
        ${VersionCompare} "$OldVersion" "${FAIREZR_VERSION}" $0
        ${If} $0 = 1
            Push "FAIREZR $OldVersion est installé, plus récent que cette version ${FAIREZR_VERSION}. Pour installer la version ${FAIREZR_VERSION}, désinstallez d'abord FAIREZR $OldVersion."
            Call Fail
        ${ElseIf} $0 = 0
            ; Silently, the same version is installed again, as a deployment tool expects.
            MessageBox MB_YESNO|MB_ICONQUESTION "FAIREZR ${FAIREZR_VERSION} est déjà installé dans le dossier « $OldFolder ».$\r$\n$\r$\nVoulez-vous le réinstaller ?" /SD IDYES IDYES reinstall
            ; The user's "Non" changes nothing, as a cancelled installation.
            SetErrorLevel 1
            Quit
        reinstall:
        ${EndIf}
    ${EndIf}
FunctionEnd

; NSIS writes the directory page's two space texts with a decimal point ("24.2 Mo") and then
; calls this function, each time the folder changes: the texts are written again with the
; decimal comma of French.
Function .onVerifyInstDir
    Push $0
    Push $1
    FindWindow $0 "#32770" "" $HWNDPARENT
    ${If} $0 P<> 0
        GetDlgItem $1 $0 ${IDC_SPACEREQUIRED}
        Push $1
        Call WithDecimalComma
        GetDlgItem $1 $0 ${IDC_SPACEAVAILABLE}
        Push $1
        Call WithDecimalComma
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

; Rewrites the text of the control whose handle is on the top of the stack with a comma in place
; of each full stop.
Function WithDecimalComma
    Exch $0
    Push $1
    ${If} $0 P<> 0
        System::Call 'user32::GetWindowTextW(p r0, w .r1, i ${NSIS_MAX_STRLEN})'
        ${WordReplace} "$1" "." "," "+" $1
        SendMessage $0 ${WM_SETTEXT} 0 "STR:$1"
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

; The finish page's "Lancer FAIREZR". The installer runs as an administrator: Explorer starts
; the program instead, with the rights of the user at the desktop, as the Start menu would, so
; that its zone journal and settings go to that user's folder.
Function StartProgramAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PROGRAM}"'
FunctionEnd

; Sets $ErrorText to Windows' own text for the error code on the top of the stack, in the
; system's language, followed by the code.
Function SystemErrorText
    Exch $0
    Push $1
    System::Call 'kernel32::FormatMessageW(i ${FORMAT_MESSAGE_FROM_SYSTEM_IGNORE_INSERTS}, p 0, i r0, i 0, w .s, i ${NSIS_MAX_STRLEN}, p 0) i .r1'
    Pop $ErrorText
    ${If} $1 = 0
        StrCpy $ErrorText "erreur $0"
    ${Else}
        ; The system's texts end with a full stop and a line break.
        ${Do}
            StrCpy $1 $ErrorText 1 -1
            ${If} $1 == "$\r"
            ${OrIf} $1 == "$\n"
            ${OrIf} $1 == " "
                StrCpy $ErrorText $ErrorText -1
            ${Else}
                ${ExitDo}
            ${EndIf}
        ${Loop}
        StrCpy $ErrorText "$ErrorText (erreur $0)"
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

; Creates $INSTDIR and checks that files can be written in it and that the drive has room for
; them; on failure, removes the folders it created and fails with the reason, the system's own
; where there is one, before anything else has changed. The folders are made one by one, so
; that the reason is that of the one that could not be made.
Function CreateInstallFolder
    StrCpy $ExistingAncestor $INSTDIR
    ${Do}
        ${If} ${FileExists} "$ExistingAncestor\*.*"
        ${OrIf} $ExistingAncestor == ""
            ${ExitDo}
        ${EndIf}
        ${GetParent} $ExistingAncestor $ExistingAncestor
    ${Loop}
    ; $1: where the next folder's name ends in $INSTDIR, $2: its length.
    StrLen $1 $ExistingAncestor
    StrLen $2 $INSTDIR
    ${DoWhile} $1 < $2
        IntOp $1 $1 + 1
        ${Do}
            StrCpy $3 $INSTDIR 1 $1
            ${If} $1 >= $2
            ${OrIf} $3 == "\"
                ${ExitDo}
            ${EndIf}
            IntOp $1 $1 + 1
        ${Loop}
        StrCpy $3 $INSTDIR $1
        System::Call 'kernel32::CreateDirectoryW(w r3, p 0) i .r4 ?e'
        Pop $0
        ${If} $4 = 0
        ${AndIf} $0 <> ${ERROR_ALREADY_EXISTS}
            Goto failed
        ${EndIf}
    ${Loop}
    System::Call 'kernel32::CreateFileW(w "$INSTDIR\fairezr-write-test.tmp", i ${GENERIC_WRITE}, i 0, p 0, i ${CREATE_NEW}, i ${FILE_ATTRIBUTE_NORMAL}|${FILE_FLAG_DELETE_ON_CLOSE}, p 0) p .r1 ?e'
    Pop $0
    ${If} $1 P= ${INVALID_HANDLE_VALUE}
        Goto failed
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'

    SectionGetSize 0 $1
    System::Call 'kernel32::GetDiskFreeSpaceExW(w "$INSTDIR", *l .r2, p 0, p 0) i .r3 ?e'
    Pop $0
    ${If} $3 = 0
        Goto failed
    ${EndIf}
    System::Int64Op $2 / 1024
    Pop $2
    ${If} $2 L< $1
        Call RemoveCreatedFolders
        Push "Il n'y a pas assez de place pour FAIREZR dans le dossier « $INSTDIR » : il faut $1 Ko, il reste $2 Ko."
        Call Fail
    ${EndIf}
    Return
failed:
    Push $0
    Call SystemErrorText
    Call RemoveCreatedFolders
    Push "Impossible d'installer FAIREZR dans le dossier « $INSTDIR » : $ErrorText"
    Call Fail
FunctionEnd

; Removes, once empty, the folders of $INSTDIR below $ExistingAncestor.
Function RemoveCreatedFolders
    StrCpy $0 $INSTDIR
    ${Do}
        ${If} $0 == $ExistingAncestor
        ${OrIf} $0 == ""
            ${ExitDo}
        ${EndIf}
        RMDir "$0"
        ${GetParent} $0 $0
    ${Loop}
FunctionEnd

; Runs the uninstaller of the installed version in place, waiting for it.
Function UninstallOldVersion
    ClearErrors
    ExecWait '"$OldFolder\${UNINSTALLER}" /S _?=$OldFolder' $0
    ${If} ${Errors}
    ${OrIf} $0 <> 0
        Push "FAIREZR $OldVersion, installé dans « $OldFolder », n'a pas pu être désinstallé avant la mise à jour (code $0)."
        Call Fail
    ${EndIf}
    ; Run in place, the uninstaller cannot delete itself.
    Delete "$OldFolder\${UNINSTALLER}"
    RMDir "$OldFolder"
FunctionEnd

Section "FAIREZR"
    Push "l'installation"
    Push $INSTDIR
    Call WaitUntilClosed
    ${If} $OldFolder != ""
        Push "l'installation"
        Push $OldFolder
        Call WaitUntilClosed
    ${EndIf}
    Call CreateInstallFolder
    ; An update in the same folder keeps what the first installation found there.
    ${If} $OldFolder == $INSTDIR
    ${AndIf} $OldKeptParent != ""
        StrCpy $KeptParent $OldKeptParent
    ${ElseIf} $ExistingAncestor == $INSTDIR
        ${GetParent} $INSTDIR $KeptParent
    ${Else}
        StrCpy $KeptParent $ExistingAncestor
    ${EndIf}
    ${If} $OldFolder != ""
        DetailPrint "Désinstallation de FAIREZR $OldVersion"
        Call UninstallOldVersion
    ${EndIf}

    StrCpy $CopyStarted 1
    !include "${FAIREZR_PAYLOAD}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "FAIREZR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${FAIREZR_VERSION}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${FAIREZR_PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${FAIREZR_HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${KEPT_PARENT_VALUE}" "$KeptParent"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; The programs start in their own folder, as from Explorer.
    SetOutPath "$INSTDIR"
    CreateShortcut "${PROGRAM_SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0 \
        "" "" "Mesure de road book avec prise de repères"
    CreateShortcut "${SIMULATOR_SHORTCUT}" "$INSTDIR\${SIMULATOR}" "" "$INSTDIR\${SIMULATOR}" 0 \
        "" "" "FAIREZR avec un capteur de roue simulé, pour s'entraîner"
    CreateShortcut "${GUIDE_SHORTCUT}" "$INSTDIR\${GUIDE}" "" "" 0 \
        "" "" "Le guide du navigateur : brancher le capteur, une zone pas à pas, le dépannage"
    ${If} ${Errors}
        Push "Impossible d'enregistrer FAIREZR auprès de Windows : l'entrée de la liste des programmes ou un raccourci du menu Démarrer n'a pas pu être écrit."
        Call Fail
    ${EndIf}
SectionEnd

; A failure after the first file was copied takes the half-made installation away again.
Function .onInstFailed
    ${If} $CopyStarted = 1
        ; The files were copied into the current folder, and Windows removes no process's
        ; current folder.
        SetOutPath "$TEMP"
        !insertmacro REMOVE_INSTALLATION
        Call RemoveCreatedFolders
        ${If} $Reported != 1
            StrCpy $0 "L'installation de FAIREZR dans le dossier « $INSTDIR » a échoué pendant la copie des fichiers : les fichiers déjà copiés ont été retirés, FAIREZR n'est pas installé."
            DetailPrint $0
            ${If} ${Silent}
                Push $0
                Call WriteStandardError
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext all
    Call un.RequireAdministrator
FunctionEnd

; Removes, once empty, the folders above $INSTDIR that the installation made: those below
; $KeptParent, the folder its entry named, when that folder is above $INSTDIR.
Function un.RemoveMadeParents
    StrCpy $0 $KeptParent
    StrLen $1 $0
    ${If} $1 = 0
    ${OrIf} ${FileExists} "$INSTDIR\*.*"
        Return
    ${EndIf}
    StrCpy $2 $INSTDIR $1
    StrCpy $3 $INSTDIR 1 $1
    ${If} $2 != $0
    ${OrIf} $3 != "\"
        Return
    ${EndIf}
    ${GetParent} $INSTDIR $2
    ${DoWhile} $2 != $0
        StrLen $3 $2
        ${If} $3 <= $1
            ${ExitDo}
        ${EndIf}
        ClearErrors
        RMDir $2
        ${If} ${Errors}
            ${ExitDo}
        ${EndIf}
        ${GetParent} $2 $2
    ${Loop}
FunctionEnd

Section "Uninstall"
    Push "la désinstallation"
    Push $INSTDIR
    Call un.WaitUntilClosed
    ReadRegStr $KeptParent HKLM "${UNINSTALL_KEY}" "${KEPT_PARENT_VALUE}"
    !insertmacro REMOVE_INSTALLATION
    Call un.RemoveMadeParents
    ; Run as Windows' list of programs runs it, this is a copy of the uninstaller, in a folder
    ; of its own in %TEMP%, which NSIS has Windows delete at the next start; the folder goes too.
    ${GetParent} $EXEDIR $0
    ${GetFileName} $EXEDIR $1
    StrCpy $1 $1 4
    ${If} $0 == $TEMP
    ${AndIf} $1 == "~nsu"
        RMDir /REBOOTOK "$EXEDIR"
    ${EndIf}
SectionEnd
