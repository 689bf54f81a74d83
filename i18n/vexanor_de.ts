<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FileInfoText</name>
    <message>
        <source>%1

Size: %2 bytes

Date: %3</source>
        <translation>%1

Größe: %2 Bytes

Datum: %3</translation>
    </message>
</context>
<context>
    <name>ListCommands</name>
    <message>
        <source>1 pending copy will be forgotten; its partial file stays on disk. Remove it from the list?</source>
        <translation>1 ausstehende Kopie wird vergessen; ihre Teildatei bleibt auf dem Datenträger. Aus der Liste entfernen?</translation>
    </message>
    <message numerus="yes">
        <source>%n pending copies will be forgotten; their partial files stay on disk. Remove them from the list?</source>
        <translation>
            <numerusform>%n ausstehende Kopie wird vergessen; ihre Teildatei bleibt auf dem Datenträger. Aus der Liste entfernen?</numerusform>
            <numerusform>%n ausstehende Kopien werden vergessen; ihre Teildateien bleiben auf dem Datenträger. Aus der Liste entfernen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenus</name>
    <message>
        <source>&amp;Set speed limit...</source>
        <translation>&amp;Geschwindigkeit begrenzen...</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>Ausgewählte entfernen</translation>
    </message>
    <message>
        <source>%1 menu</source>
        <translation>Menü %1</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Change &amp;directory...</source>
        <translation>&amp;Verzeichnis wechseln...</translation>
    </message>
    <message>
        <source>Map &amp;network drive...</source>
        <translation>&amp;Netzlaufwerk verbinden...</translation>
    </message>
    <message>
        <source>D&amp;isconnect network drive...</source>
        <translation>Netzlaufwerk &amp;trennen...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Actions</source>
        <translation>&amp;Aktionen</translation>
    </message>
    <message>
        <source>Switch to Dock Mode</source>
        <translation>Zum Dock-Modus wechseln</translation>
    </message>
    <message>
        <source>&amp;Select files by pattern</source>
        <translation>Dateien nach &amp;Muster auswählen</translation>
    </message>
    <message>
        <source>&amp;Deselect files by pattern</source>
        <translation>Auswahl nach Muster au&amp;fheben</translation>
    </message>
    <message>
        <source>&amp;Invert selection</source>
        <translation>Auswahl &amp;umkehren</translation>
    </message>
    <message>
        <source>Delete &amp;from list</source>
        <translation>Aus der &amp;Liste löschen</translation>
    </message>
    <message>
        <source>Check &amp;Pending Copies</source>
        <translation>Ausstehende Kopien &amp;prüfen</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>&amp;View report</source>
        <translation>&amp;Bericht anzeigen</translation>
    </message>
    <message>
        <source>&amp;File information</source>
        <translation>Datei&amp;informationen</translation>
    </message>
    <message>
        <source>&amp;Advanced</source>
        <translation>&amp;Erweitert</translation>
    </message>
    <message>
        <source>&amp;Copy Part of File...</source>
        <translation>&amp;Teil einer Datei kopieren...</translation>
    </message>
    <message>
        <source>&amp;Retry damaged areas</source>
        <translation>Beschädigte Bereiche erneut &amp;lesen</translation>
    </message>
    <message>
        <source>&amp;Fill damaged areas from another copy...</source>
        <translation>Beschädigte Bereiche aus anderer Kopie &amp;auffüllen...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Minimize to tray</source>
        <translation>In den Infobereich &amp;minimieren</translation>
    </message>
    <message>
        <source>Always on &amp;Top</source>
        <translation>Immer im &amp;Vordergrund</translation>
    </message>
    <message>
        <source>Don&apos;t ignore errors</source>
        <translation>Fehler nicht ignorieren</translation>
    </message>
    <message>
        <source>Autostart &amp;copying from SendTo</source>
        <translation>Kopieren aus „Senden an“ automatisch &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Autoclose after Autostart</source>
        <translation>Nach automatischem Start automatisch &amp;beenden</translation>
    </message>
    <message>
        <source>Show &amp;hidden and system files</source>
        <translation>&amp;Versteckte und Systemdateien anzeigen</translation>
    </message>
    <message>
        <source>&amp;Show &apos;Send To&apos; icon</source>
        <translation>Symbol für „Senden an“ an&amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Lock Dock Mode</source>
        <translation>&amp;Dock-Modus sperren</translation>
    </message>
    <message>
        <source>Write &amp;Damage Maps</source>
        <translation>Schadens&amp;karten schreiben</translation>
    </message>
    <message>
        <source>&amp;Verify After Copy</source>
        <translation>Nach dem Kopieren &amp;prüfen</translation>
    </message>
    <message>
        <source>Safe &amp;Names on FAT and NTFS</source>
        <translation>Sichere Datei&amp;namen auf FAT und NTFS</translation>
    </message>
    <message>
        <source>&amp;Keep the Computer Awake While Copying</source>
        <translation>Computer beim Kopieren &amp;wach halten</translation>
    </message>
    <message>
        <source>N&amp;otify When the Window Is Behind</source>
        <translation>Benachrichtigen, wenn das Fenster im &amp;Hintergrund ist</translation>
    </message>
    <message>
        <source>&amp;Default action</source>
        <translation>Standard&amp;aktion</translation>
    </message>
    <message>
        <source>&amp;Ask</source>
        <translation>&amp;Fragen</translation>
    </message>
    <message>
        <source>&amp;Rewrite</source>
        <translation>&amp;Überschreiben</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>F&amp;ortsetzen</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>Über&amp;springen</translation>
    </message>
    <message>
        <source>&amp;Wait for a network source</source>
        <translation>Auf eine Netzwerk&amp;quelle warten</translation>
    </message>
    <message>
        <source>&amp;Don&apos;t wait</source>
        <translation>&amp;Nicht warten</translation>
    </message>
    <message>
        <source>&amp;1 minute</source>
        <translation>&amp;1 Minute</translation>
    </message>
    <message>
        <source>1&amp;0 minutes</source>
        <translation>1&amp;0 Minuten</translation>
    </message>
    <message>
        <source>1 &amp;hour</source>
        <translation>1 &amp;Stunde</translation>
    </message>
    <message>
        <source>&amp;Retry unreadable sectors</source>
        <translation>&amp;Unlesbare Sektoren erneut lesen</translation>
    </message>
    <message>
        <source>&amp;Never</source>
        <translation>&amp;Nie</translation>
    </message>
    <message>
        <source>&amp;Once</source>
        <translation>&amp;Einmal</translation>
    </message>
    <message>
        <source>&amp;3 times</source>
        <translation>&amp;3-mal</translation>
    </message>
    <message>
        <source>1&amp;0 times</source>
        <translation>1&amp;0-mal</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>Speed Limit</source>
        <translation>Geschwindigkeitsgrenze</translation>
    </message>
    <message>
        <source>Block size menu</source>
        <translation>Menü Blockgröße</translation>
    </message>
    <message>
        <source>Nothing, thanks!</source>
        <translation>Nichts, danke!</translation>
    </message>
    <message>
        <source>Save %1 as default</source>
        <translation>%1 als Standard speichern</translation>
    </message>
    <message>
        <source>Copy list menu</source>
        <translation>Menü Kopierliste</translation>
    </message>
    <message>
        <source>Select by Pattern</source>
        <translation>Nach Muster auswählen</translation>
    </message>
    <message>
        <source>Deselect by Pattern</source>
        <translation>Nach Muster abwählen</translation>
    </message>
    <message>
        <source>File menu</source>
        <translation>Dateimenü</translation>
    </message>
    <message>
        <source>Switch to Standard Mode</source>
        <translation>Zum Standardmodus wechseln</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
</context>
<context>
    <name>NetworkDrives</name>
    <message>
        <source>The program &quot;gio&quot; (package libglib2.0-bin) is needed for network drives and could not be started.</source>
        <translation>Das Programm „gio“ (Paket libglib2.0-bin) wird für Netzlaufwerke benötigt und konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds.</source>
        <translation>%1 hat nicht innerhalb von %2 Sekunden geantwortet.</translation>
    </message>
    <message>
        <source>gio ended with code %1.</source>
        <translation>gio wurde mit Code %1 beendet.</translation>
    </message>
</context>
<context>
    <name>PatternSelection</name>
    <message>
        <source>?   Any single character.</source>
        <translation>?   Ein beliebiges Zeichen.</translation>
    </message>
    <message>
        <source>*   Zero or more characters.</source>
        <translation>*   Null oder mehr beliebige Zeichen.</translation>
    </message>
    <message>
        <source>#   Any single digit (0–9).</source>
        <translation>#   Eine beliebige Ziffer (0–9).</translation>
    </message>
    <message>
        <source>[charlist]  Any single character in charlist.</source>
        <translation>[Liste]   Ein beliebiges Zeichen aus der Liste.</translation>
    </message>
    <message>
        <source>[!charlist] Any single character not in charlist.</source>
        <translation>[!Liste]  Ein beliebiges Zeichen, das nicht in der Liste steht.</translation>
    </message>
    <message>
        <source>Characters in pattern:</source>
        <translation>Zeichen im Muster:</translation>
    </message>
</context>
<context>
    <name>SpeedLimitCommand</name>
    <message>
        <source>Speed limit</source>
        <translation>Geschwindigkeitsgrenze</translation>
    </message>
    <message>
        <source>Set speed limit:

Enter maximum speed in KB/s.
Enter 0 to remove speed limit</source>
        <translation>Geschwindigkeit begrenzen:

Höchstgeschwindigkeit in KB/s eingeben.
0 hebt die Begrenzung auf</translation>
    </message>
    <message>
        <source>Limit: %1 KB/s</source>
        <translation>Grenze: %1 KB/s</translation>
    </message>
    <message>
        <source>&amp;Speed limit: %1 KB/s...</source>
        <translation>&amp;Geschwindigkeitsgrenze: %1 KB/s...</translation>
    </message>
</context>
<context>
    <name>WindowCopyHost</name>
    <message>
        <source>Waiting for %1...</source>
        <translation>Warten auf %1...</translation>
    </message>
</context>
<context>
    <name>vxn::gui::AboutDialog</name>
    <message>
        <source>About &quot;%1&quot;</source>
        <translation>Über „%1“</translation>
    </message>
    <message>
        <source>... is now possible!</source>
        <translation>... ist jetzt möglich!</translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Copyright © %1 the %2 authors</source>
        <translation>Copyright © %1 die Autoren von %2</translation>
    </message>
    <message>
        <source>Web-site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Support email</source>
        <translation>Support-E-Mail</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Warning: this computer program is protected by copyright law and
international treaties. Unauthorized reproduction or distribution of
this program, or any portion of it, may result in severe civil and
criminal penalties, and will be prosecuted to the maximum extent
possible under the law.</source>
        <translation>Warnung: Dieses Computerprogramm ist durch Urheberrecht und
internationale Verträge geschützt. Unerlaubte Vervielfältigung oder
Verbreitung dieses Programms oder von Teilen davon kann schwere
zivil- und strafrechtliche Folgen haben und wird im größtmöglichen
rechtlich zulässigen Umfang verfolgt.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminformationen...</translation>
    </message>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Systeminformationen sind zurzeit nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>vxn::gui::BatchController</name>
    <message>
        <source>Vexanor is waiting for an answer</source>
        <translation>Vexanor wartet auf eine Antwort</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>No files selected!</source>
        <translation>Keine Dateien ausgewählt!</translation>
    </message>
    <message>
        <source>Vexanor has finished copying</source>
        <translation>Vexanor hat das Kopieren abgeschlossen</translation>
    </message>
    <message>
        <source>Show report</source>
        <translation>Bericht anzeigen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
</context>
<context>
    <name>vxn::gui::ChangeDirectoryDialog</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Change directory</source>
        <translation>Verzeichnis wechseln</translation>
    </message>
    <message>
        <source>Choose directory (from root or current path):</source>
        <translation>Verzeichnis wählen (absolut oder relativ):</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Verzeichnis</translation>
    </message>
</context>
<context>
    <name>vxn::gui::ConflictDialog</name>
    <message>
        <source> - size unknown</source>
        <translation> - Größe unbekannt</translation>
    </message>
    <message>
        <source> - %1 bytes</source>
        <translation> - %1 Bytes</translation>
    </message>
    <message>
        <source>size unknown</source>
        <translation>Größe unbekannt</translation>
    </message>
    <message>
        <source>date unknown</source>
        <translation>Datum unbekannt</translation>
    </message>
    <message>
        <source>modified %1</source>
        <translation>geändert am %1</translation>
    </message>
    <message>
        <source>File with such name found on target folder</source>
        <translation>Eine Datei dieses Namens liegt bereits im Zielordner</translation>
    </message>
    <message>
        <source>File coincidence detected!</source>
        <translation>Gleichnamige Datei gefunden!</translation>
    </message>
    <message>
        <source>Source: %1, %2</source>
        <translation>Quelle: %1, %2</translation>
    </message>
    <message>
        <source>unfinished copy</source>
        <translation>unvollständige Kopie</translation>
    </message>
    <message>
        <source>complete file</source>
        <translation>vollständige Datei</translation>
    </message>
    <message>
        <source>Existing: %1, %2, %3</source>
        <translation>Vorhanden: %1, %2, %3</translation>
    </message>
    <message>
        <source>Rewrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Rewrite all</source>
        <translation>Alle überschreiben</translation>
    </message>
    <message>
        <source>Resume all</source>
        <translation>Alle fortsetzen</translation>
    </message>
    <message>
        <source>Skip all</source>
        <translation>Alle überspringen</translation>
    </message>
</context>
<context>
    <name>vxn::gui::CopyListModel</name>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message numerus="yes">
        <source>files</source>
        <translation>
            <numerusform>Datei</numerusform>
            <numerusform>Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 %2, %3 selected</source>
        <translation>%1 %2, %3 ausgewählt</translation>
    </message>
    <message>
        <source>Continues into %1</source>
        <translation>Wird fortgesetzt in %1</translation>
    </message>
    <message>
        <source> - source not found</source>
        <translation> - Quelle nicht gefunden</translation>
    </message>
    <message>
        <source> - nothing copied yet</source>
        <translation> - noch nichts kopiert</translation>
    </message>
    <message>
        <source> - %1 % copied</source>
        <translation> - %1 % kopiert</translation>
    </message>
</context>
<context>
    <name>vxn::gui::DamageCommands</name>
    <message>
        <source>No damaged copy is selected. Select copies that have a damage map (NAME.vxmap) beside them in the file list.</source>
        <translation>Keine beschädigte Kopie ausgewählt. Wählen Sie in der Dateiliste Kopien aus, neben denen eine Schadenskarte (NAME.vxmap) liegt.</translation>
    </message>
    <message>
        <source>Retry damaged areas</source>
        <translation>Beschädigte Bereiche erneut lesen</translation>
    </message>
    <message>
        <source>Fill damaged areas</source>
        <translation>Beschädigte Bereiche auffüllen</translation>
    </message>
    <message>
        <source>The file %1 was copied from</source>
        <translation>Die Datei, aus der %1 kopiert wurde</translation>
    </message>
    <message>
        <source>Another copy of %1</source>
        <translation>Eine andere Kopie von %1</translation>
    </message>
</context>
<context>
    <name>vxn::gui::DisconnectDriveDialog</name>
    <message>
        <source>Disconnect network drive</source>
        <translation>Netzlaufwerk trennen</translation>
    </message>
    <message>
        <source>No network location is mounted.</source>
        <translation>Es ist kein Netzwerkort eingehängt.</translation>
    </message>
    <message>
        <source>&amp;Network location to disconnect:</source>
        <translation>Zu trennender &amp;Netzwerkort:</translation>
    </message>
    <message>
        <source>Mounted network locations</source>
        <translation>Eingehängte Netzwerkorte</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>Can&apos;t disconnect %1.

%2</source>
        <translation>%1 kann nicht getrennt werden.

%2</translation>
    </message>
</context>
<context>
    <name>vxn::gui::DriveSelector</name>
    <message>
        <source>unavailable</source>
        <translation>nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>vxn::gui::FileContextMenu</name>
    <message>
        <source>%1 - %2 bytes</source>
        <translation>%1 - %2 Bytes</translation>
    </message>
    <message>
        <source>Open: %1</source>
        <translation>Öffnen: %1</translation>
    </message>
    <message>
        <source>Open folder: %1</source>
        <translation>Ordner öffnen: %1</translation>
    </message>
    <message>
        <source>File information</source>
        <translation>Dateiinformationen</translation>
    </message>
    <message>
        <source>Can&apos;t get file information</source>
        <translation>Dateiinformationen können nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>vxn::gui::FolderCommands</name>
    <message>
        <source>Select a folder</source>
        <translation>Ordner auswählen</translation>
    </message>
</context>
<context>
    <name>vxn::gui::LauncherCommands</name>
    <message>
        <source>The manual could not be opened: no web browser or viewer for it was found.

You can open it yourself from
%1</source>
        <translation>Das Handbuch konnte nicht geöffnet werden: Es wurde kein Webbrowser oder Betrachter dafür gefunden.

Sie können es selbst öffnen unter
%1</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Module Resizer not found</source>
        <translation>Modul Resizer nicht gefunden</translation>
    </message>
</context>
<context>
    <name>vxn::gui::MainWindow</name>
    <message>
        <source>Vexanor main window</source>
        <translation>Vexanor-Hauptfenster</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Copy list</source>
        <translation>Kopierliste</translation>
    </message>
    <message>
        <source>Copy to </source>
        <translation>Ziel </translation>
    </message>
    <message>
        <source>Copy to</source>
        <translation>Kopieren nach</translation>
    </message>
    <message>
        <source>Target folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Select a folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Open folder with Explorer</source>
        <translation>Ordner im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Add files to list</source>
        <translation>Zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Select items by pattern</source>
        <translation>Einträge nach Muster auswählen</translation>
    </message>
    <message>
        <source>Select in list</source>
        <translation>In der Liste auswählen</translation>
    </message>
    <message>
        <source>Deselect items by pattern</source>
        <translation>Einträge nach Muster abwählen</translation>
    </message>
    <message>
        <source>Deselect in list</source>
        <translation>In der Liste abwählen</translation>
    </message>
    <message>
        <source>Stop!</source>
        <translation>Stopp!</translation>
    </message>
    <message>
        <source>Stops the copy in progress</source>
        <translation>Hält den laufenden Kopiervorgang an</translation>
    </message>
    <message>
        <source>Enter pattern to select</source>
        <translation>Muster für die Auswahl eingeben</translation>
    </message>
    <message>
        <source>Select files</source>
        <translation>Dateien auswählen</translation>
    </message>
    <message>
        <source>Enter pattern to deselect</source>
        <translation>Muster zum Abwählen eingeben</translation>
    </message>
    <message>
        <source>Deselect files</source>
        <translation>Dateien abwählen</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>&amp;Continue</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>Retry failed (%1)</source>
        <translation>Fehlgeschlagene wiederholen (%1)</translation>
    </message>
</context>
<context>
    <name>vxn::gui::MapDriveDialog</name>
    <message>
        <source>Map network drive</source>
        <translation>Netzlaufwerk verbinden</translation>
    </message>
    <message>
        <source>Network &amp;location:</source>
        <translation>&amp;Netzwerkort:</translation>
    </message>
    <message>
        <source>For example smb://server/share, sftp://user@host/folder or dav://host/path</source>
        <translation>Zum Beispiel smb://server/share, sftp://user@host/folder oder dav://host/path</translation>
    </message>
    <message>
        <source>Network location</source>
        <translation>Netzwerkort</translation>
    </message>
    <message>
        <source>&amp;Map</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Type a network location with its kind in front, for example smb://server/share, sftp://user@host/folder or dav://host/path.</source>
        <translation>Geben Sie einen Netzwerkort mit vorangestellter Art ein, zum Beispiel smb://server/share, sftp://user@host/folder oder dav://host/path.</translation>
    </message>
    <message>
        <source>Mounting %1...</source>
        <translation>%1 wird eingehängt...</translation>
    </message>
    <message>
        <source>Can&apos;t map %1.

%2</source>
        <translation>%1 kann nicht verbunden werden.

%2</translation>
    </message>
</context>
<context>
    <name>vxn::gui::ReportWindow</name>
    <message>
        <source>Report. Opened at %1</source>
        <translation>Bericht. Geöffnet um %1</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Report text</source>
        <translation>Berichtstext</translation>
    </message>
    <message>
        <source>Open &amp;Log</source>
        <translation>&amp;Protokoll öffnen</translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation>Protokoll öffnen</translation>
    </message>
    <message>
        <source>&amp;Retry failed (%1)</source>
        <translation>Fehlgeschlagene &amp;wiederholen (%1)</translation>
    </message>
    <message>
        <source>Retry failed (%1)</source>
        <translation>Fehlgeschlagene wiederholen (%1)</translation>
    </message>
</context>
<context>
    <name>vxn::platform::SleepInhibitor</name>
    <message>
        <source>Copying 1 file</source>
        <translation>1 Datei wird kopiert</translation>
    </message>
    <message numerus="yes">
        <source>Copying %n files</source>
        <translation>
            <numerusform>%n Datei wird kopiert</numerusform>
            <numerusform>%n Dateien werden kopiert</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>vxn::shell::AppShell</name>
    <message>
        <source>No pending copy continues into %1</source>
        <translation>Keine ausstehende Kopie wird in %1 fortgesetzt</translation>
    </message>
    <message>
        <source>%1 pending: Actions &gt; Check Pending Copies</source>
        <translation>%1 ausstehend: Aktionen &gt; Ausstehende Kopien prüfen</translation>
    </message>
</context>
</TS>
