<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>resizer::ResizerWindow</name>
    <message>
        <source>Part size: %1</source>
        <translation>Taille de la partie : %1</translation>
    </message>
    <message>
        <source>from %1 to %2 with size %3</source>
        <translation>de %1 à %2, taille %3</translation>
    </message>
    <message>
        <source>Copy Part of file</source>
        <translation>Copier une partie du fichier</translation>
    </message>
    <message>
        <source>Source file path</source>
        <translation>Chemin du fichier source</translation>
    </message>
    <message>
        <source>Parts to copy</source>
        <translation>Parties à copier</translation>
    </message>
    <message>
        <source>Part entry</source>
        <translation>Saisie d&apos;une partie</translation>
    </message>
    <message>
        <source>Hint: the file begins from byte 1</source>
        <translation>Remarque : le fichier commence à l&apos;octet 1</translation>
    </message>
    <message>
        <source>File begins from 1</source>
        <translation>Le fichier commence à 1</translation>
    </message>
    <message>
        <source>First byte caption</source>
        <translation>Libellé du premier octet</translation>
    </message>
    <message>
        <source> Make part from</source>
        <translation> Partie de</translation>
    </message>
    <message>
        <source>Last byte caption</source>
        <translation>Libellé du dernier octet</translation>
    </message>
    <message>
        <source> to</source>
        <translation> à</translation>
    </message>
    <message>
        <source>First byte of the next part</source>
        <translation>Premier octet de la partie suivante</translation>
    </message>
    <message>
        <source>Last byte of the next part</source>
        <translation>Dernier octet de la partie suivante</translation>
    </message>
    <message>
        <source>Add part</source>
        <translation>Ajouter la partie</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Size of the next part</source>
        <translation>Taille de la partie suivante</translation>
    </message>
    <message>
        <source>Hint: hexadecimal values</source>
        <translation>Remarque : valeurs hexadécimales</translation>
    </message>
    <message>
        <source>To enter HEX value type H</source>
        <translation>Pour une valeur HEX, ajoutez H</translation>
    </message>
    <message>
        <source>Delete selected part</source>
        <translation>Supprimer la partie sélectionnée</translation>
    </message>
    <message>
        <source>Delete all parts</source>
        <translation>Supprimer toutes les parties</translation>
    </message>
    <message>
        <source>Delete All parts</source>
        <translation>Supprimer toutes les parties</translation>
    </message>
    <message>
        <source>Start splitting</source>
        <translation>Lancer le découpage</translation>
    </message>
    <message>
        <source>Start Spltting</source>
        <translation>Lancer le découpage</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>no file</source>
        <translation>aucun fichier</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message>
        <source>no part size</source>
        <translation>pas de taille de partie</translation>
    </message>
    <message numerus="yes">
        <source>%n parts</source>
        <translation>
            <numerusform>%n partie</numerusform>
            <numerusform>%n parties</numerusform>
        </translation>
    </message>
    <message>
        <source>No file</source>
        <translation>Aucun fichier</translation>
    </message>
    <message>
        <source>Copying block %1 from %2</source>
        <translation>Copie du bloc %1 sur %2</translation>
    </message>
    <message>
        <source>part %1 has %2 of %3 bytes</source>
        <translation>la partie %1 a %2 octets sur %3</translation>
    </message>
    <message>
        <source>%1 - the file ends early: %2</source>
        <translation>%1 - le fichier se termine plus tôt que prévu : %2</translation>
    </message>
    <message>
        <source>Cannot open the source: %1</source>
        <translation>Impossible d&apos;ouvrir la source : %1</translation>
    </message>
    <message>
        <source>Part %1: %2; part files before it are complete, it was not written</source>
        <translation>Partie %1 : %2 ; les fichiers des parties précédentes sont complets, celle-ci n&apos;a pas été écrite</translation>
    </message>
    <message>
        <source>Error reading file</source>
        <translation>Erreur de lecture du fichier</translation>
    </message>
</context>
</TS>
