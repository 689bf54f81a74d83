<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>FileInfoText</name>
    <message>
        <source>%1

Size: %2 bytes

Date: %3</source>
        <translation>%1

Taille : %2 octets

Date : %3</translation>
    </message>
</context>
<context>
    <name>ListCommands</name>
    <message>
        <source>1 pending copy will be forgotten; its partial file stays on disk. Remove it from the list?</source>
        <translation>1 copie en attente sera oubliée ; son fichier partiel reste sur le disque. La retirer de la liste ?</translation>
    </message>
    <message numerus="yes">
        <source>%n pending copies will be forgotten; their partial files stay on disk. Remove them from the list?</source>
        <translation>
            <numerusform>%n copie en attente sera oubliée ; son fichier partiel reste sur le disque. La retirer de la liste ?</numerusform>
            <numerusform>%n copies en attente seront oubliées ; leurs fichiers partiels restent sur le disque. Les retirer de la liste ?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenus</name>
    <message>
        <source>&amp;Set speed limit...</source>
        <translation>Limiter la &amp;vitesse...</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>Retirer la sélection</translation>
    </message>
    <message>
        <source>%1 menu</source>
        <translation>Menu %1</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Barre de menus</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Change &amp;directory...</source>
        <translation>Changer de &amp;dossier...</translation>
    </message>
    <message>
        <source>Map &amp;network drive...</source>
        <translation>Connecter un lecteur &amp;réseau...</translation>
    </message>
    <message>
        <source>D&amp;isconnect network drive...</source>
        <translation>Dé&amp;connecter un lecteur réseau...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Actions</source>
        <translation>&amp;Actions</translation>
    </message>
    <message>
        <source>Switch to Dock Mode</source>
        <translation>Passer en mode Dock</translation>
    </message>
    <message>
        <source>&amp;Select files by pattern</source>
        <translation>&amp;Sélectionner des fichiers par motif</translation>
    </message>
    <message>
        <source>&amp;Deselect files by pattern</source>
        <translation>&amp;Désélectionner des fichiers par motif</translation>
    </message>
    <message>
        <source>&amp;Invert selection</source>
        <translation>&amp;Inverser la sélection</translation>
    </message>
    <message>
        <source>Delete &amp;from list</source>
        <translation>Retirer de la &amp;liste</translation>
    </message>
    <message>
        <source>Check &amp;Pending Copies</source>
        <translation>Vérifier les &amp;copies en attente</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Actualiser</translation>
    </message>
    <message>
        <source>&amp;View report</source>
        <translation>Afficher le &amp;rapport</translation>
    </message>
    <message>
        <source>&amp;File information</source>
        <translation>In&amp;formations sur le fichier</translation>
    </message>
    <message>
        <source>&amp;Advanced</source>
        <translation>Ava&amp;ncé</translation>
    </message>
    <message>
        <source>&amp;Copy Part of File...</source>
        <translation>Copier une &amp;partie du fichier...</translation>
    </message>
    <message>
        <source>&amp;Retry damaged areas</source>
        <translation>&amp;Relire les zones endommagées</translation>
    </message>
    <message>
        <source>&amp;Fill damaged areas from another copy...</source>
        <translation>&amp;Combler les zones endommagées depuis une autre copie...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Minimize to tray</source>
        <translation>&amp;Réduire dans la zone de notification</translation>
    </message>
    <message>
        <source>Always on &amp;Top</source>
        <translation>&amp;Toujours au premier plan</translation>
    </message>
    <message>
        <source>Don&apos;t ignore errors</source>
        <translation>Ne pas ignorer les erreurs</translation>
    </message>
    <message>
        <source>Autostart &amp;copying from SendTo</source>
        <translation>Démarrer la &amp;copie automatiquement depuis « Envoyer vers »</translation>
    </message>
    <message>
        <source>&amp;Autoclose after Autostart</source>
        <translation>&amp;Fermer automatiquement après un démarrage automatique</translation>
    </message>
    <message>
        <source>Show &amp;hidden and system files</source>
        <translation>Afficher les fichiers cac&amp;hés et système</translation>
    </message>
    <message>
        <source>&amp;Show &apos;Send To&apos; icon</source>
        <translation>Afficher l&apos;icône « &amp;Envoyer vers »</translation>
    </message>
    <message>
        <source>&amp;Lock Dock Mode</source>
        <translation>&amp;Verrouiller le mode Dock</translation>
    </message>
    <message>
        <source>Write &amp;Damage Maps</source>
        <translation>Écrire les cartes des zones en&amp;dommagées</translation>
    </message>
    <message>
        <source>&amp;Verify After Copy</source>
        <translation>Vérifier après la co&amp;pie</translation>
    </message>
    <message>
        <source>Safe &amp;Names on FAT and NTFS</source>
        <translation>&amp;Noms sûrs sur FAT et NTFS</translation>
    </message>
    <message>
        <source>&amp;Keep the Computer Awake While Copying</source>
        <translation>&amp;Garder l&apos;ordinateur éveillé pendant la copie</translation>
    </message>
    <message>
        <source>N&amp;otify When the Window Is Behind</source>
        <translation>N&amp;otifier quand la fenêtre est en arrière-plan</translation>
    </message>
    <message>
        <source>&amp;Default action</source>
        <translation>&amp;Action par défaut</translation>
    </message>
    <message>
        <source>&amp;Ask</source>
        <translation>&amp;Demander</translation>
    </message>
    <message>
        <source>&amp;Rewrite</source>
        <translation>&amp;Réécrire</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>Re&amp;prendre</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message>
        <source>&amp;Wait for a network source</source>
        <translation>Attendre une &amp;source réseau</translation>
    </message>
    <message>
        <source>&amp;Don&apos;t wait</source>
        <translation>&amp;Ne pas attendre</translation>
    </message>
    <message>
        <source>&amp;1 minute</source>
        <translation>&amp;1 minute</translation>
    </message>
    <message>
        <source>1&amp;0 minutes</source>
        <translation>1&amp;0 minutes</translation>
    </message>
    <message>
        <source>1 &amp;hour</source>
        <translation>1 &amp;heure</translation>
    </message>
    <message>
        <source>&amp;Retry unreadable sectors</source>
        <translation>&amp;Relire les secteurs illisibles</translation>
    </message>
    <message>
        <source>&amp;Never</source>
        <translation>&amp;Jamais</translation>
    </message>
    <message>
        <source>&amp;Once</source>
        <translation>&amp;Une fois</translation>
    </message>
    <message>
        <source>&amp;3 times</source>
        <translation>&amp;3 fois</translation>
    </message>
    <message>
        <source>1&amp;0 times</source>
        <translation>1&amp;0 fois</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ai&amp;de</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>Speed Limit</source>
        <translation>Limite de vitesse</translation>
    </message>
    <message>
        <source>Block size menu</source>
        <translation>Menu taille de bloc</translation>
    </message>
    <message>
        <source>Nothing, thanks!</source>
        <translation>Rien, merci !</translation>
    </message>
    <message>
        <source>Save %1 as default</source>
        <translation>Enregistrer %1 par défaut</translation>
    </message>
    <message>
        <source>Copy list menu</source>
        <translation>Menu de la liste de copie</translation>
    </message>
    <message>
        <source>Select by Pattern</source>
        <translation>Sélectionner par motif</translation>
    </message>
    <message>
        <source>Deselect by Pattern</source>
        <translation>Désélectionner par motif</translation>
    </message>
    <message>
        <source>File menu</source>
        <translation>Menu du fichier</translation>
    </message>
    <message>
        <source>Switch to Standard Mode</source>
        <translation>Passer en mode standard</translation>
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
        <translation>Le programme « gio » (paquet libglib2.0-bin) est nécessaire pour les lecteurs réseau et n&apos;a pas pu être lancé.</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds.</source>
        <translation>%1 n&apos;a pas répondu en %2 secondes.</translation>
    </message>
    <message>
        <source>gio ended with code %1.</source>
        <translation>gio s&apos;est terminé avec le code %1.</translation>
    </message>
</context>
<context>
    <name>PatternSelection</name>
    <message>
        <source>?   Any single character.</source>
        <translation>?   Un caractère quelconque.</translation>
    </message>
    <message>
        <source>*   Zero or more characters.</source>
        <translation>*   Zéro caractère ou plus.</translation>
    </message>
    <message>
        <source>#   Any single digit (0–9).</source>
        <translation>#   Un chiffre quelconque (0–9).</translation>
    </message>
    <message>
        <source>[charlist]  Any single character in charlist.</source>
        <translation>[liste]   Un caractère quelconque de la liste.</translation>
    </message>
    <message>
        <source>[!charlist] Any single character not in charlist.</source>
        <translation>[!liste]  Un caractère quelconque absent de la liste.</translation>
    </message>
    <message>
        <source>Characters in pattern:</source>
        <translation>Caractères du motif :</translation>
    </message>
</context>
<context>
    <name>SpeedLimitCommand</name>
    <message>
        <source>Speed limit</source>
        <translation>Limite de vitesse</translation>
    </message>
    <message>
        <source>Set speed limit:

Enter maximum speed in KB/s.
Enter 0 to remove speed limit</source>
        <translation>Limiter la vitesse :

Saisissez la vitesse maximale en Ko/s.
Saisissez 0 pour supprimer la limite</translation>
    </message>
    <message>
        <source>Limit: %1 KB/s</source>
        <translation>Limite : %1 Ko/s</translation>
    </message>
    <message>
        <source>&amp;Speed limit: %1 KB/s...</source>
        <translation>Limite de &amp;vitesse : %1 Ko/s...</translation>
    </message>
</context>
<context>
    <name>WindowCopyHost</name>
    <message>
        <source>Waiting for %1...</source>
        <translation>En attente de %1...</translation>
    </message>
</context>
<context>
    <name>vxn::gui::AboutDialog</name>
    <message>
        <source>About &quot;%1&quot;</source>
        <translation>À propos de « %1 »</translation>
    </message>
    <message>
        <source>... is now possible!</source>
        <translation>... c&apos;est désormais possible !</translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>Copyright © %1 the %2 authors</source>
        <translation>Copyright © %1 les auteurs de %2</translation>
    </message>
    <message>
        <source>Web-site</source>
        <translation>Site web</translation>
    </message>
    <message>
        <source>Support email</source>
        <translation>E-mail d&apos;assistance</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Warning: this computer program is protected by copyright law and
international treaties. Unauthorized reproduction or distribution of
this program, or any portion of it, may result in severe civil and
criminal penalties, and will be prosecuted to the maximum extent
possible under the law.</source>
        <translation>Avertissement : ce programme est protégé par la loi sur le droit
d&apos;auteur et les traités internationaux. Toute reproduction ou
distribution non autorisée de ce programme, ou d&apos;une partie de
celui-ci, est passible de sanctions civiles et pénales sévères et
fera l&apos;objet de poursuites dans toute la mesure permise par la loi.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>Informations &amp;système...</translation>
    </message>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Les informations système ne sont pas disponibles pour le moment</translation>
    </message>
</context>
<context>
    <name>vxn::gui::BatchController</name>
    <message>
        <source>Vexanor is waiting for an answer</source>
        <translation>Vexanor attend une réponse</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Répondre</translation>
    </message>
    <message>
        <source>No files selected!</source>
        <translation>Aucun fichier sélectionné !</translation>
    </message>
    <message>
        <source>Vexanor has finished copying</source>
        <translation>Vexanor a terminé la copie</translation>
    </message>
    <message>
        <source>Show report</source>
        <translation>Afficher le rapport</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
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
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Change directory</source>
        <translation>Changer de dossier</translation>
    </message>
    <message>
        <source>Choose directory (from root or current path):</source>
        <translation>Choisir le dossier (absolu ou relatif) :</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Dossier</translation>
    </message>
</context>
<context>
    <name>vxn::gui::ConflictDialog</name>
    <message>
        <source> - size unknown</source>
        <translation> - taille inconnue</translation>
    </message>
    <message>
        <source> - %1 bytes</source>
        <translation> - %1 octets</translation>
    </message>
    <message>
        <source>size unknown</source>
        <translation>taille inconnue</translation>
    </message>
    <message>
        <source>date unknown</source>
        <translation>date inconnue</translation>
    </message>
    <message>
        <source>modified %1</source>
        <translation>modifié le %1</translation>
    </message>
    <message>
        <source>File with such name found on target folder</source>
        <translation>Un fichier de ce nom existe déjà dans le dossier cible</translation>
    </message>
    <message>
        <source>File coincidence detected!</source>
        <translation>Fichier homonyme détecté !</translation>
    </message>
    <message>
        <source>Source: %1, %2</source>
        <translation>Source : %1, %2</translation>
    </message>
    <message>
        <source>unfinished copy</source>
        <translation>copie inachevée</translation>
    </message>
    <message>
        <source>complete file</source>
        <translation>fichier complet</translation>
    </message>
    <message>
        <source>Existing: %1, %2, %3</source>
        <translation>Existant : %1, %2, %3</translation>
    </message>
    <message>
        <source>Rewrite</source>
        <translation>Réécrire</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Rewrite all</source>
        <translation>Tout réécrire</translation>
    </message>
    <message>
        <source>Resume all</source>
        <translation>Tout reprendre</translation>
    </message>
    <message>
        <source>Skip all</source>
        <translation>Tout ignorer</translation>
    </message>
</context>
<context>
    <name>vxn::gui::CopyListModel</name>
    <message>
        <source>file</source>
        <translation>fichier</translation>
    </message>
    <message numerus="yes">
        <source>files</source>
        <translation>
            <numerusform>fichier</numerusform>
            <numerusform>fichiers</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 %2, %3 selected</source>
        <translation>%1 %2, sélection : %3</translation>
    </message>
    <message>
        <source>Continues into %1</source>
        <translation>Se poursuit dans %1</translation>
    </message>
    <message>
        <source> - source not found</source>
        <translation> - source introuvable</translation>
    </message>
    <message>
        <source> - nothing copied yet</source>
        <translation> - rien n&apos;a encore été copié</translation>
    </message>
    <message>
        <source> - %1 % copied</source>
        <translation> - %1 % copiés</translation>
    </message>
</context>
<context>
    <name>vxn::gui::DamageCommands</name>
    <message>
        <source>No damaged copy is selected. Select copies that have a damage map (NAME.vxmap) beside them in the file list.</source>
        <translation>Aucune copie endommagée n&apos;est sélectionnée. Sélectionnez dans la liste des fichiers des copies accompagnées d&apos;une carte des zones endommagées (NOM.vxmap).</translation>
    </message>
    <message>
        <source>Retry damaged areas</source>
        <translation>Relire les zones endommagées</translation>
    </message>
    <message>
        <source>Fill damaged areas</source>
        <translation>Combler les zones endommagées</translation>
    </message>
    <message>
        <source>The file %1 was copied from</source>
        <translation>Le fichier dont %1 a été copié</translation>
    </message>
    <message>
        <source>Another copy of %1</source>
        <translation>Une autre copie de %1</translation>
    </message>
</context>
<context>
    <name>vxn::gui::DisconnectDriveDialog</name>
    <message>
        <source>Disconnect network drive</source>
        <translation>Déconnecter un lecteur réseau</translation>
    </message>
    <message>
        <source>No network location is mounted.</source>
        <translation>Aucun emplacement réseau n&apos;est monté.</translation>
    </message>
    <message>
        <source>&amp;Network location to disconnect:</source>
        <translation>Emplacement &amp;réseau à déconnecter :</translation>
    </message>
    <message>
        <source>Mounted network locations</source>
        <translation>Emplacements réseau montés</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Déconnecter</translation>
    </message>
    <message>
        <source>Can&apos;t disconnect %1.

%2</source>
        <translation>Impossible de déconnecter %1.

%2</translation>
    </message>
</context>
<context>
    <name>vxn::gui::DriveSelector</name>
    <message>
        <source>unavailable</source>
        <translation>indisponible</translation>
    </message>
</context>
<context>
    <name>vxn::gui::FileContextMenu</name>
    <message>
        <source>%1 - %2 bytes</source>
        <translation>%1 - %2 octets</translation>
    </message>
    <message>
        <source>Open: %1</source>
        <translation>Ouvrir : %1</translation>
    </message>
    <message>
        <source>Open folder: %1</source>
        <translation>Ouvrir le dossier : %1</translation>
    </message>
    <message>
        <source>File information</source>
        <translation>Informations sur le fichier</translation>
    </message>
    <message>
        <source>Can&apos;t get file information</source>
        <translation>Impossible d&apos;obtenir les informations sur le fichier</translation>
    </message>
</context>
<context>
    <name>vxn::gui::FolderCommands</name>
    <message>
        <source>Select a folder</source>
        <translation>Choisir un dossier</translation>
    </message>
</context>
<context>
    <name>vxn::gui::LauncherCommands</name>
    <message>
        <source>The manual could not be opened: no web browser or viewer for it was found.

You can open it yourself from
%1</source>
        <translation>Impossible d&apos;ouvrir le manuel : aucun navigateur web ni visionneuse n&apos;a été trouvé.

Vous pouvez l&apos;ouvrir vous-même depuis
%1</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Module Resizer not found</source>
        <translation>Module Resizer introuvable</translation>
    </message>
</context>
<context>
    <name>vxn::gui::MainWindow</name>
    <message>
        <source>Vexanor main window</source>
        <translation>Fenêtre principale de Vexanor</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Copy list</source>
        <translation>Liste de copie</translation>
    </message>
    <message>
        <source>Copy to </source>
        <translation>Cible </translation>
    </message>
    <message>
        <source>Copy to</source>
        <translation>Copier vers</translation>
    </message>
    <message>
        <source>Target folder</source>
        <translation>Dossier cible</translation>
    </message>
    <message>
        <source>Select a folder</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>Open folder with Explorer</source>
        <translation>Ouvrir le dossier dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Add files to list</source>
        <translation>Ajouter à la liste</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Select items by pattern</source>
        <translation>Sélectionner les éléments par motif</translation>
    </message>
    <message>
        <source>Select in list</source>
        <translation>Sélectionner dans la liste</translation>
    </message>
    <message>
        <source>Deselect items by pattern</source>
        <translation>Désélectionner les éléments par motif</translation>
    </message>
    <message>
        <source>Deselect in list</source>
        <translation>Désélectionner dans la liste</translation>
    </message>
    <message>
        <source>Stop!</source>
        <translation>Arrêter !</translation>
    </message>
    <message>
        <source>Stops the copy in progress</source>
        <translation>Arrête la copie en cours</translation>
    </message>
    <message>
        <source>Enter pattern to select</source>
        <translation>Saisissez le motif à sélectionner</translation>
    </message>
    <message>
        <source>Select files</source>
        <translation>Sélectionner des fichiers</translation>
    </message>
    <message>
        <source>Enter pattern to deselect</source>
        <translation>Saisissez le motif à désélectionner</translation>
    </message>
    <message>
        <source>Deselect files</source>
        <translation>Désélectionner des fichiers</translation>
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
        <translation>&amp;Continuer</translation>
    </message>
    <message>
        <source>Retry failed (%1)</source>
        <translation>Réessayer les échecs (%1)</translation>
    </message>
</context>
<context>
    <name>vxn::gui::MapDriveDialog</name>
    <message>
        <source>Map network drive</source>
        <translation>Connecter un lecteur réseau</translation>
    </message>
    <message>
        <source>Network &amp;location:</source>
        <translation>&amp;Emplacement réseau :</translation>
    </message>
    <message>
        <source>For example smb://server/share, sftp://user@host/folder or dav://host/path</source>
        <translation>Par exemple smb://server/share, sftp://user@host/folder ou dav://host/path</translation>
    </message>
    <message>
        <source>Network location</source>
        <translation>Emplacement réseau</translation>
    </message>
    <message>
        <source>&amp;Map</source>
        <translation>&amp;Connecter</translation>
    </message>
    <message>
        <source>Type a network location with its kind in front, for example smb://server/share, sftp://user@host/folder or dav://host/path.</source>
        <translation>Saisissez un emplacement réseau précédé de son type, par exemple smb://server/share, sftp://user@host/folder ou dav://host/path.</translation>
    </message>
    <message>
        <source>Mounting %1...</source>
        <translation>Montage de %1...</translation>
    </message>
    <message>
        <source>Can&apos;t map %1.

%2</source>
        <translation>Impossible de connecter %1.

%2</translation>
    </message>
</context>
<context>
    <name>vxn::gui::ReportWindow</name>
    <message>
        <source>Report. Opened at %1</source>
        <translation>Rapport. Ouvert à %1</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source>Report text</source>
        <translation>Texte du rapport</translation>
    </message>
    <message>
        <source>Open &amp;Log</source>
        <translation>Ouvrir le &amp;journal</translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation>Ouvrir le journal</translation>
    </message>
    <message>
        <source>&amp;Retry failed (%1)</source>
        <translation>&amp;Réessayer les échecs (%1)</translation>
    </message>
    <message>
        <source>Retry failed (%1)</source>
        <translation>Réessayer les échecs (%1)</translation>
    </message>
</context>
<context>
    <name>vxn::platform::SleepInhibitor</name>
    <message>
        <source>Copying 1 file</source>
        <translation>Copie d&apos;un fichier</translation>
    </message>
    <message numerus="yes">
        <source>Copying %n files</source>
        <translation>
            <numerusform>Copie de %n fichier</numerusform>
            <numerusform>Copie de %n fichiers</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>vxn::shell::AppShell</name>
    <message>
        <source>No pending copy continues into %1</source>
        <translation>Aucune copie en attente ne se poursuit dans %1</translation>
    </message>
    <message>
        <source>%1 pending: Actions &gt; Check Pending Copies</source>
        <translation>%1 en attente : Actions &gt; Vérifier les copies en attente</translation>
    </message>
</context>
</TS>
