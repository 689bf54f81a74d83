<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>resizer::ResizerWindow</name>
    <message>
        <source>Part size: %1</source>
        <translation>Teilgröße: %1</translation>
    </message>
    <message>
        <source>from %1 to %2 with size %3</source>
        <translation>von %1 bis %2, Größe %3</translation>
    </message>
    <message>
        <source>Copy Part of file</source>
        <translation>Teil einer Datei kopieren</translation>
    </message>
    <message>
        <source>Source file path</source>
        <translation>Pfad der Quelldatei</translation>
    </message>
    <message>
        <source>Parts to copy</source>
        <translation>Zu kopierende Teile</translation>
    </message>
    <message>
        <source>Part entry</source>
        <translation>Teil eingeben</translation>
    </message>
    <message>
        <source>Hint: the file begins from byte 1</source>
        <translation>Hinweis: Die Datei beginnt mit Byte 1</translation>
    </message>
    <message>
        <source>File begins from 1</source>
        <translation>Datei beginnt bei 1</translation>
    </message>
    <message>
        <source>First byte caption</source>
        <translation>Beschriftung erstes Byte</translation>
    </message>
    <message>
        <source> Make part from</source>
        <translation> Teil von</translation>
    </message>
    <message>
        <source>Last byte caption</source>
        <translation>Beschriftung letztes Byte</translation>
    </message>
    <message>
        <source> to</source>
        <translation> bis</translation>
    </message>
    <message>
        <source>First byte of the next part</source>
        <translation>Erstes Byte des nächsten Teils</translation>
    </message>
    <message>
        <source>Last byte of the next part</source>
        <translation>Letztes Byte des nächsten Teils</translation>
    </message>
    <message>
        <source>Add part</source>
        <translation>Teil hinzufügen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Size of the next part</source>
        <translation>Größe des nächsten Teils</translation>
    </message>
    <message>
        <source>Hint: hexadecimal values</source>
        <translation>Hinweis: Hexadezimalwerte</translation>
    </message>
    <message>
        <source>To enter HEX value type H</source>
        <translation>Für HEX-Werte H anhängen</translation>
    </message>
    <message>
        <source>Delete selected part</source>
        <translation>Ausgewählten Teil löschen</translation>
    </message>
    <message>
        <source>Delete all parts</source>
        <translation>Alle Teile löschen</translation>
    </message>
    <message>
        <source>Delete All parts</source>
        <translation>Alle Teile löschen</translation>
    </message>
    <message>
        <source>Start splitting</source>
        <translation>Aufteilen starten</translation>
    </message>
    <message>
        <source>Start Spltting</source>
        <translation>Aufteilen starten</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>no file</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>no part size</source>
        <translation>keine Teilgröße</translation>
    </message>
    <message numerus="yes">
        <source>%n parts</source>
        <translation>
            <numerusform>%n Teil</numerusform>
            <numerusform>%n Teile</numerusform>
        </translation>
    </message>
    <message>
        <source>No file</source>
        <translation>Keine Datei</translation>
    </message>
    <message>
        <source>Copying block %1 from %2</source>
        <translation>Block %1 von %2 wird kopiert</translation>
    </message>
    <message>
        <source>part %1 has %2 of %3 bytes</source>
        <translation>Teil %1 hat %2 von %3 Bytes</translation>
    </message>
    <message>
        <source>%1 - the file ends early: %2</source>
        <translation>%1 - die Datei endet vorzeitig: %2</translation>
    </message>
    <message>
        <source>Cannot open the source: %1</source>
        <translation>Die Quelle kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Part %1: %2; part files before it are complete, it was not written</source>
        <translation>Teil %1: %2; die Teildateien davor sind vollständig, dieser Teil wurde nicht geschrieben</translation>
    </message>
    <message>
        <source>Error reading file</source>
        <translation>Fehler beim Lesen der Datei</translation>
    </message>
</context>
</TS>
