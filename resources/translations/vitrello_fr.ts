<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AddFilesCommand</name>
    <message>
        <source>All supported pictures (%1)</source>
        <translation>Toutes les images prises en charge (%1)</translation>
    </message>
    <message>
        <source>GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)</source>
        <translation>Images GIF ou PNG (*.gif *.png *.GIF *.PNG)</translation>
    </message>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Ajouter des fichiers – maintenez Ctrl ou Maj pour en sélectionner plusieurs</translation>
    </message>
</context>
<context>
    <name>AddFolder</name>
    <message>
        <source>The folder %1 cannot be listed: %2</source>
        <translation>Le contenu du dossier %1 ne peut pas être lu&#xa0;: %2</translation>
    </message>
    <message>
        <source>path too long</source>
        <translation>chemin trop long</translation>
    </message>
    <message>
        <source>this folder cannot be read: %1</source>
        <translation>ce dossier ne peut pas être lu&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>AddFolderCommand</name>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Saisissez l’extension des fichiers à charger&#xa0;:<byte value="xd"/><byte value="xd"/>(* pour tous les fichiers, txt pour tous les fichiers txt, doc pour tous les fichiers doc, etc.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Veuillez choisir un dossier&#xa0;:</translation>
    </message>
</context>
<context>
    <name>ColourTable</name>
    <message>
        <source>Black</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Marron</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Or</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Bleu marine</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rose</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Pourpre</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Argent</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Blanc</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personnalisée…</translation>
    </message>
    <message>
        <source>Custom (%1)</source>
        <translation>Personnalisée (%1)</translation>
    </message>
    <message>
        <source>Automatic (from the border)</source>
        <translation>Automatique (d’après le bord)</translation>
    </message>
</context>
<context>
    <name>ConsoleMain</name>
    <message>
        <source>vitrello: %1
Try &quot;vitrello --help&quot;.
</source>
        <translation>vitrello&#xa0;: %1
Essayez «&#xa0;vitrello --help&#xa0;».
</translation>
    </message>
</context>
<context>
    <name>ConversionBatch</name>
    <message>
        <source>its result %1 was made from another file</source>
        <translation>son résultat %1 a été produit à partir d’un autre fichier</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>fichier introuvable</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>ce n’est pas un fichier</translation>
    </message>
    <message>
        <source>cannot write in %1: %2</source>
        <translation>impossible d’écrire dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>le convertisseur n’a pas pu être lancé</translation>
    </message>
    <message>
        <source>the converter wrote no output</source>
        <translation>le convertisseur n’a écrit aucun résultat</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossible d’écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>its name is not UTF-8 text, so it cannot be opened</source>
        <translation>son nom n’est pas du texte UTF-8, il ne peut donc pas être ouvert</translation>
    </message>
    <message>
        <source>cannot write in %1: it is no longer the folder that was opened there</source>
        <translation>impossible d’écrire dans %1&#xa0;: ce n’est plus le dossier qui y a été ouvert</translation>
    </message>
</context>
<context>
    <name>ConversionRun</name>
    <message>
        <source>cannot create the folder %1: %2</source>
        <translation>impossible de créer le dossier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>Aucun fichier ajouté.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Le dossier n’existe pas. Veuillez choisir un autre dossier.</translation>
    </message>
    <message>
        <source>No colour is chosen. Please choose the colour to make transparent.</source>
        <translation>Aucune couleur n’est choisie. Veuillez choisir la couleur à rendre transparente.</translation>
    </message>
    <message>
        <source>Vitrello&apos;s converter program was not found, so no file was converted:
%1

Install Vitrello again and start converting again.</source>
        <translation>Le programme de conversion de Vitrello est introuvable, aucun fichier n’a donc été converti&#xa0;:
%1

Réinstallez Vitrello et relancez la conversion.</translation>
    </message>
    <message>
        <source>Division by zero: the list is empty.</source>
        <translation>Division par zéro&#xa0;: la liste est vide.</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Traitement&#xa0;: </translation>
    </message>
    <message>
        <source>its folders below %1 cannot be repeated in the output folder</source>
        <translation>ses dossiers sous %1 ne peuvent pas être reproduits dans le dossier de destination</translation>
    </message>
    <message>
        <source>the result would replace the original file</source>
        <translation>le résultat remplacerait le fichier d’origine</translation>
    </message>
    <message>
        <source>the result would replace another listed file</source>
        <translation>le résultat remplacerait un autre fichier de la liste</translation>
    </message>
    <message>
        <source>listed more than once: its result %1 is made from the entry before</source>
        <translation>présent plusieurs fois dans la liste&#xa0;: son résultat %1 est produit à partir de l’entrée précédente</translation>
    </message>
    <message>
        <source>%1 already has the result %2; to keep both, turn on &quot;%3&quot; or rename one of them</source>
        <translation>%1 a déjà le résultat %2&#xa0;; pour garder les deux, activez «&#xa0;%3&#xa0;» ou renommez l’un des fichiers</translation>
    </message>
    <message>
        <source>Keep folder structure</source>
        <translation>Conserver les sous-dossiers</translation>
    </message>
    <message>
        <source>%1 already has the result %2; to keep both, rename one of them</source>
        <translation>%1 a déjà le résultat %2&#xa0;; pour garder les deux, renommez l’un des fichiers</translation>
    </message>
    <message>
        <source>%1 is a symbolic link, and results are never written through links</source>
        <translation>%1 est un lien symbolique, et les résultats ne sont jamais écrits à travers un lien</translation>
    </message>
    <message>
        <source>cannot write in %1: %2</source>
        <translation>impossible d’écrire dans %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>ConvertCommand</name>
    <message>
        <source>vitrello: no files to convert
</source>
        <translation>vitrello&#xa0;: aucun fichier à convertir
</translation>
    </message>
    <message>
        <source>vitrello: stopped before the end; files not converted yet were left alone
</source>
        <translation>vitrello&#xa0;: arrêté avant la fin&#xa0;; les fichiers pas encore convertis n’ont pas été touchés
</translation>
    </message>
    <message>
        <source>vitrello: the output folder does not exist: %1
</source>
        <translation>vitrello&#xa0;: le dossier de destination n’existe pas&#xa0;: %1
</translation>
    </message>
    <message>
        <source>failed: %1: %2</source>
        <translation>échec&#xa0;: %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>saved as PNG: %1 -&gt; %2</source>
        <translation>enregistré en PNG&#xa0;: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>converted: %1, failed: %2</source>
        <translation>convertis&#xa0;: %1, échecs&#xa0;: %2</translation>
    </message>
    <message>
        <source>converted: %1, failed: %2, skipped: %3</source>
        <translation>convertis&#xa0;: %1, en échec&#xa0;: %2, sautés&#xa0;: %3</translation>
    </message>
    <message>
        <source>its result is there already, made from this file as it is now with the same choices</source>
        <translation>son résultat est déjà là, fait à partir de ce fichier tel qu’il est maintenant avec les mêmes choix</translation>
    </message>
</context>
<context>
    <name>ConverterProcess</name>
    <message>
        <source>file not found</source>
        <translation>fichier introuvable</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>impossible de lire le fichier&#xa0;: %1</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>ce n’est pas un fichier</translation>
    </message>
    <message>
        <source>not a picture in a format Vitrello converts (PNG, GIF, JPEG, BMP, TIFF, WebP, ICO)</source>
        <translation>ce n’est pas une image dans un format que Vitrello convertit (PNG, GIF, JPEG, BMP, TIFF, WebP, ICO)</translation>
    </message>
    <message>
        <source>Vitrello does not write %1 files</source>
        <translation>Vitrello n’écrit pas de fichiers %1</translation>
    </message>
    <message>
        <source>the picture has %1 frames, but a %2 file holds only one</source>
        <translation>l’image compte %1 trames, mais un fichier %2 n’en contient qu’une</translation>
    </message>
    <message>
        <source>the picture is too large to convert: %1</source>
        <translation>l’image est trop grande pour être convertie&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot write the result: %1</source>
        <translation>impossible d’écrire le résultat&#xa0;: %1</translation>
    </message>
    <message>
        <source>the converter did not understand the request: %1</source>
        <translation>le convertisseur n’a pas compris la demande&#xa0;: %1</translation>
    </message>
    <message>
        <source>the converter gave no reason</source>
        <translation>le convertisseur n’a donné aucune raison</translation>
    </message>
    <message>
        <source>the converter used more than %1 s of processor time on the file without answering, and was ended</source>
        <translation>le convertisseur a utilisé plus de %1&#xa0;s de temps processeur pour le fichier sans répondre, et a été arrêté</translation>
    </message>
    <message>
        <source>the converter did nothing for %1 s without answering, and was ended</source>
        <translation>le convertisseur n’a rien fait pendant %1&#xa0;s sans répondre, et a été arrêté</translation>
    </message>
    <message>
        <source>it ended with the code %1</source>
        <translation>il s’est terminé avec le code %1</translation>
    </message>
    <message>
        <source>it ended before it replied</source>
        <translation>il s’est terminé avant de répondre</translation>
    </message>
    <message>
        <source>the converter stopped: %1</source>
        <translation>le convertisseur s’est arrêté&#xa0;: %1</translation>
    </message>
    <message>
        <source>no colour covers at least half of the picture&apos;s border, so no background colour could be found</source>
        <translation>aucune couleur ne couvre au moins la moitié du bord de l’image, aucune couleur de fond n’a donc été trouvée</translation>
    </message>
    <message>
        <source>the converter&apos;s reply was not understood: %1</source>
        <translation>la réponse du convertisseur n’a pas été comprise&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>CursorFile</name>
    <message>
        <source>The file is too short for a pointer picture.</source>
        <translation>Le fichier est trop court pour une image de pointeur.</translation>
    </message>
    <message>
        <source>The file holds no pointer picture: %1</source>
        <translation>Le fichier ne contient aucune image de pointeur&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>DesktopFeedback</name>
    <message>
        <source>Stopped.</source>
        <translation>Arrêté.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Terminé.</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) converted</source>
        <translation>
            <numerusform>%n fichier converti</numerusform>
            <numerusform>%n fichiers convertis</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) failed</source>
        <translation>
            <numerusform>%n fichier en échec</numerusform>
            <numerusform>%n fichiers en échec</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left alone</source>
        <translation>
            <numerusform>%n fichier non traité</numerusform>
            <numerusform>%n fichiers non traités</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>at line </source>
        <translation>à la ligne </translation>
    </message>
    <message>
        <source>Please email screenshot of this message to </source>
        <translation>Veuillez envoyer une capture d’écran de ce message par e-mail à </translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Erreur de l’application</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>Index out of bounds: the list has no entry %1.</source>
        <translation>Indice hors limites&#xa0;: la liste n’a pas d’entrée %1.</translation>
    </message>
</context>
<context>
    <name>FileListView</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Open Containing Folder</source>
        <translation>Ouvrir le dossier parent</translation>
    </message>
</context>
<context>
    <name>FolderTreeAdder</name>
    <message>
        <source>names beginning with ~ (lock and backup files) are left out of folders</source>
        <translation>les noms commençant par ~ (fichiers de verrou et de sauvegarde) sont laissés de côté dans les dossiers</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Image files</source>
        <translation>Fichiers image</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Glissez-déposez des fichiers ici. Double-cliquez sur un élément pour le retirer. Déplacez la ligne | vers la droite, hors de la fenêtre, pour voir les noms complets.</translation>
    </message>
    <message>
        <source>Add Image File(s)</source>
        <translation>Ajouter des fichiers image</translation>
    </message>
    <message>
        <source>Add All File(s) In Folder</source>
        <translation>Ajouter tout un dossier</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Charger les exemples</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Color to make transparent</source>
        <translation>Couleur à rendre transparente</translation>
    </message>
    <message>
        <source>Tolerance:</source>
        <translation>Tolérance&#xa0;:</translation>
    </message>
    <message>
        <source>Tolerance</source>
        <translation>Tolérance</translation>
    </message>
    <message>
        <source>How far a colour may differ from the chosen one and still become transparent, in percent of the colour range. 0 % makes only the exact colour transparent.</source>
        <translation>Écart maximal entre une couleur et la couleur choisie pour qu’elle devienne quand même transparente, en pourcentage de la gamme des couleurs. À 0&#xa0;%, seule la couleur exacte devient transparente.</translation>
    </message>
    <message>
        <source> %</source>
        <translation>&#xa0;%</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Option d’enregistrement</translation>
    </message>
    <message>
        <source>Save results to this folder:</source>
        <translation>Enregistrer dans ce dossier&#xa0;:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Dossier de destination</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Keep folder structure</source>
        <translation>Conserver les sous-dossiers</translation>
    </message>
    <message>
        <source>Files added through a folder are saved in the same sub-folders below the output folder as below the folder they came from.</source>
        <translation>Les fichiers ajoutés par un dossier sont enregistrés sous le dossier de destination dans les mêmes sous-dossiers que sous leur dossier d’origine.</translation>
    </message>
    <message>
        <source>Save results in folder of original file</source>
        <translation>Dans le dossier du fichier d’origine</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Lancer la conversion</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Your choices cannot be saved in %1:
%2
The program goes on; choices made now are lost when it ends.</source>
        <translation>Vos choix ne peuvent pas être enregistrés dans %1&#xa0;:
%2
Le programme continue&#xa0;; les choix faits maintenant seront perdus à sa fermeture.</translation>
    </message>
    <message>
        <source>Your saved choices cannot be read from %1:
%2
The program goes on; choices it could not read start from their defaults.</source>
        <translation>Vos choix enregistrés ne peuvent pas être lus depuis %1&#xa0;:
%2
Le programme continue&#xa0;; les choix illisibles reprennent leur valeur par défaut.</translation>
    </message>
    <message>
        <source>Custom Color</source>
        <translation>Couleur personnalisée</translation>
    </message>
    <message>
        <source>The pointer %1 cannot be loaded. %2</source>
        <translation>Le pointeur %1 ne peut pas être chargé. %2</translation>
    </message>
    <message>
        <source>Image File(s)</source>
        <translation>Fichiers image</translation>
    </message>
    <message>
        <source>The skin %1 cannot be read. %2</source>
        <translation>Le thème %1 ne peut pas être lu. %2</translation>
    </message>
    <message>
        <source>Save images to this folder</source>
        <translation>Enregistrer les images dans ce dossier</translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened.</source>
        <translation>Le dossier %1 ne peut pas être ouvert.</translation>
    </message>
    <message>
        <source>Only the background</source>
        <translation>Seulement le fond</translation>
    </message>
    <message>
        <source>Only the colour that is connected to the border of the picture becomes transparent; the same colour inside the subject stays.</source>
        <translation>Seule la couleur reliée au bord de l’image devient transparente&#xa0;; la même couleur à l’intérieur du sujet reste.</translation>
    </message>
    <message>
        <source>Soft edges</source>
        <translation>Bords doux</translation>
    </message>
    <message>
        <source>The pixels at the edge of what becomes transparent lose the colour and become partly transparent, so no rim of the old background stays.</source>
        <translation>Les pixels au bord de ce qui devient transparent perdent la couleur et deviennent en partie transparents, si bien qu’aucun liseré de l’ancien fond ne reste.</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>Rogner</translation>
    </message>
    <message>
        <source>Each result is cropped to the smallest rectangle that holds everything that is not fully transparent.</source>
        <translation>Chaque résultat est rogné au plus petit rectangle qui contient tout ce qui n’est pas entièrement transparent.</translation>
    </message>
</context>
<context>
    <name>PathListFile</name>
    <message>
        <source>cannot read the list %1: %2</source>
        <translation>impossible de lire la liste %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>PreviewRenderer</name>
    <message>
        <source>cannot read the preview: %1</source>
        <translation>impossible de lire l’aperçu&#xa0;: %1</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>il est tronqué</translation>
    </message>
    <message>
        <source>the preview cannot show the converted picture: %1</source>
        <translation>l’aperçu ne peut pas afficher l’image convertie&#xa0;: %1</translation>
    </message>
    <message>
        <source>Vitrello&apos;s converter program was not found: %1</source>
        <translation>Le programme de conversion de Vitrello est introuvable&#xa0;: %1</translation>
    </message>
    <message>
        <source>no room for the preview: %1</source>
        <translation>pas de place pour l’aperçu&#xa0;: %1</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>le convertisseur n’a pas pu être lancé</translation>
    </message>
</context>
<context>
    <name>PreviewWindow</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Click a pixel to make its colour transparent. Turn the wheel to zoom, drag to move.</source>
        <translation>Cliquez sur un pixel pour rendre sa couleur transparente. Tournez la molette pour zoomer, faites glisser pour déplacer.</translation>
    </message>
    <message>
        <source>Checkerboard squares show where the copy will be transparent.</source>
        <translation>Le damier montre où la copie sera transparente.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>−</source>
        <translation>−</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajuster</translation>
    </message>
    <message>
        <source>Show the whole picture</source>
        <translation>Afficher l’image entière</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>One screen pixel for each pixel</source>
        <translation>Un pixel d’écran pour chaque pixel</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Frame </source>
        <translation>Trame </translation>
    </message>
    <message>
        <source>The frame shown</source>
        <translation>La trame affichée</translation>
    </message>
    <message>
        <source>Preview: %1</source>
        <translation>Aperçu&#xa0;: %1</translation>
    </message>
    <message>
        <source>No colour is chosen. Choose one in the main window.</source>
        <translation>Aucune couleur n’est choisie. Choisissez-en une dans la fenêtre principale.</translation>
    </message>
    <message>
        <source>Converting…</source>
        <translation>Conversion…</translation>
    </message>
    <message>
        <source> of %1</source>
        <translation> sur %1</translation>
    </message>
    <message>
        <source>%1 of %2 pixels of frame %3 of %4 become transparent (%5 %)</source>
        <translation>%1 pixels sur %2 de la trame %3 sur %4 deviennent transparents (%5&#xa0;%)</translation>
    </message>
    <message>
        <source>%1 of %2 pixels become transparent (%3 %)</source>
        <translation>%1 pixels sur %2 deviennent transparents (%3&#xa0;%)</translation>
    </message>
    <message>
        <source>Click a pixel of the original to make its colour transparent.</source>
        <translation>Cliquez sur un pixel de l’original pour rendre sa couleur transparente.</translation>
    </message>
    <message>
        <source>This file cannot be previewed: %1</source>
        <translation>Aucun aperçu possible pour ce fichier&#xa0;: %1</translation>
    </message>
    <message>
        <source>none chosen</source>
        <translation>aucune choisie</translation>
    </message>
    <message>
        <source>Colour: %1    Tolerance: %2 %</source>
        <translation>Couleur&#xa0;: %1    Tolérance&#xa0;: %2&#xa0;%</translation>
    </message>
    <message>
        <source>Fitted</source>
        <translation>Ajusté</translation>
    </message>
    <message>
        <source>%1, the colour found: %2</source>
        <translation>%1, la couleur trouvée&#xa0;: %2</translation>
    </message>
    <message>
        <source>Only the background</source>
        <translation>Seulement le fond</translation>
    </message>
    <message>
        <source>Soft edges</source>
        <translation>Bords doux</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>Rogner</translation>
    </message>
</context>
<context>
    <name>RunProgress</name>
    <message>
        <source>Progress Bar</source>
        <translation>Barre de progression</translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message>
        <source>Stopped.</source>
        <translation>Arrêté.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Terminé.</translation>
    </message>
    <message numerus="yes">
        <source>%n result(s) were saved as PNG because their format cannot hold transparency.</source>
        <translation>
            <numerusform>%n résultat a été enregistré en PNG, car son format ne peut pas contenir de transparence.</numerusform>
            <numerusform>%n résultats ont été enregistrés en PNG, car leur format ne peut pas contenir de transparence.</numerusform>
        </translation>
    </message>
    <message>
        <source>Keep only the failed files in the list</source>
        <translation>Ne garder que les fichiers en échec dans la liste</translation>
    </message>
    <message>
        <source>No file was converted.</source>
        <translation>Aucun fichier n’a été converti.</translation>
    </message>
    <message>
        <source>beside their originals</source>
        <translation>à côté de leurs originaux</translation>
    </message>
    <message>
        <source>into %1</source>
        <translation>dans %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were converted %1.</source>
        <translation>
            <numerusform>%n fichier a été converti %1.</numerusform>
            <numerusform>%n fichiers ont été convertis %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were not converted because the run was stopped; nothing was written for them.</source>
        <translation>
            <numerusform>%n fichier n’a pas été converti car la conversion a été arrêtée&#xa0;; rien n’a été écrit pour lui.</numerusform>
            <numerusform>%n fichiers n’ont pas été convertis car la conversion a été arrêtée&#xa0;; rien n’a été écrit pour eux.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) failed:</source>
        <translation>
            <numerusform>En échec&#xa0;: %1 sur %n fichier&#xa0;:</numerusform>
            <numerusform>En échec&#xa0;: %1 sur %n fichiers&#xa0;:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more (all of them are in the details)</source>
        <translation>
            <numerusform>et %n autre (il figure dans les détails)</numerusform>
            <numerusform>et %n autres (tous figurent dans les détails)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Voulez-vous que le logiciel ouvre le dossier où sont enregistrés ces fichiers d’exemple (pour les voir avant de travailler avec eux)&#xa0;?</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>The folder %1 cannot be created.</source>
        <translation>Le dossier %1 ne peut pas être créé.</translation>
    </message>
    <message>
        <source>A folder stands where the file should be.</source>
        <translation>Un dossier se trouve là où devrait être le fichier.</translation>
    </message>
    <message>
        <source>The folder %1 is not writable.</source>
        <translation>Le dossier %1 n’est pas accessible en écriture.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>Le fichier n’a pas pu être écrit.</translation>
    </message>
    <message>
        <source>The file is not in the settings format.</source>
        <translation>Le fichier n’est pas au format des réglages.</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <translation>Le fichier n’a pas pu être lu.</translation>
    </message>
    <message>
        <source>The stored text &quot;%1&quot; is neither True, False nor a number.</source>
        <translation>Le texte enregistré «&#xa0;%1&#xa0;» n’est ni True, ni False, ni un nombre.</translation>
    </message>
    <message>
        <source>The stored colour &quot;%1&quot; is not a number.</source>
        <translation>La couleur enregistrée «&#xa0;%1&#xa0;» n’est pas un nombre.</translation>
    </message>
    <message>
        <source>The stored colour %1 is outside -1 to %2.</source>
        <translation>La couleur enregistrée %1 est hors de l’intervalle -1 à %2.</translation>
    </message>
    <message>
        <source>The stored tolerance &quot;%1&quot; is not a number.</source>
        <translation>La tolérance enregistrée «&#xa0;%1&#xa0;» n’est pas un nombre.</translation>
    </message>
    <message>
        <source>The stored tolerance %1 is outside 0 to 100.</source>
        <translation>La tolérance enregistrée %1 est hors de l’intervalle 0 à 100.</translation>
    </message>
    <message>
        <source>The stored custom colour &quot;%1&quot; is not of the form #rrggbb or #rrrrggggbbbb.</source>
        <translation>La couleur personnalisée enregistrée «&#xa0;%1&#xa0;» n’est pas de la forme #rrggbb ou #rrrrggggbbbb.</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 n’est pas un dossier</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 appartient à un autre utilisateur</translation>
    </message>
    <message>
        <source>%1 may be entered by other users (mode %2)</source>
        <translation>%1 est accessible à d’autres utilisateurs (mode %2)</translation>
    </message>
    <message>
        <source>there is no runtime folder</source>
        <translation>il n’y a pas de dossier d’exécution</translation>
    </message>
    <message>
        <source>the Vitrello window already open does not answer</source>
        <translation>la fenêtre Vitrello déjà ouverte ne répond pas</translation>
    </message>
    <message>
        <source>too many paths to hand over (%1 bytes)</source>
        <translation>trop de chemins à transmettre (%1 octets)</translation>
    </message>
    <message>
        <source>the Vitrello window already open did not take the paths</source>
        <translation>la fenêtre Vitrello déjà ouverte n’a pas accepté les chemins</translation>
    </message>
    <message>
        <source>cannot listen on %1: %2</source>
        <translation>impossible d’écouter sur %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>StartOptions</name>
    <message>
        <source>How far a colour may lie from it and still become transparent, in percent (0 to 100; 0, the default, is an exact match).</source>
        <translation>Écart maximal d’une couleur pour qu’elle devienne quand même transparente, en pourcentage (0 à 100&#xa0;; 0, la valeur par défaut, exige une correspondance exacte).</translation>
    </message>
    <message>
        <source>Save the results in this existing folder.</source>
        <translation>Enregistrer les résultats dans ce dossier existant.</translation>
    </message>
    <message>
        <source>Save each result in the folder of its original.</source>
        <translation>Enregistrer chaque résultat dans le dossier de son original.</translation>
    </message>
    <message>
        <source>With --output: save the files of a folder in the same folders below DIR as below that folder.</source>
        <translation>Avec --output&#xa0;: enregistrer les fichiers d’un dossier sous DIR dans les mêmes dossiers que sous ce dossier.</translation>
    </message>
    <message>
        <source>Show this help and end.</source>
        <translation>Afficher cette aide et se terminer.</translation>
    </message>
    <message>
        <source>Show the version and end.</source>
        <translation>Afficher la version et se terminer.</translation>
    </message>
    <message>
        <source>Image files, and folders whose files (with those of every folder below) are taken.</source>
        <translation>Fichiers image, et dossiers dont les fichiers (avec ceux de tous les sous-dossiers) sont pris.</translation>
    </message>
    <message>
        <source>Give either --output or --beside, not both.</source>
        <translation>Donnez soit --output, soit --beside, pas les deux.</translation>
    </message>
    <message>
        <source>--convert needs --output DIR or --beside.</source>
        <translation>--convert demande --output DIR ou --beside.</translation>
    </message>
    <message>
        <source>--keep-folders belongs with --output, not with --beside.</source>
        <translation>--keep-folders va avec --output, pas avec --beside.</translation>
    </message>
    <message>
        <source>The tolerance must be a whole number from 0 to 100, not &quot;%1&quot;.</source>
        <translation>La tolérance doit être un nombre entier de 0 à 100, pas «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>Makes one colour transparent in image files.

  vitrello [PATH…]
      opens the window with these files and folders in its list;
  vitrello --convert [--colour NAME|#RRGGBB|auto] [--tolerance N] [--background-only] [--soft-edges]
           [--trim] (--output DIR [--keep-folders] | --beside)
           [--files-from FILE [-0]] [--json] [--skip-existing] [PATH…]
      converts them without a window and ends: exit code 0 when every file was converted
      (or skipped), 1 when any failed, 2 for a command line it does not understand.</source>
        <translation>Rend une couleur transparente dans des fichiers image.

  vitrello [PATH…]
      ouvre la fenêtre avec ces fichiers et dossiers dans sa liste&#xa0;;
  vitrello --convert [--colour NAME|#RRGGBB|auto] [--tolerance N] [--background-only] [--soft-edges]
           [--trim] (--output DIR [--keep-folders] | --beside)
           [--files-from FILE [-0]] [--json] [--skip-existing] [PATH…]
      les convertit sans fenêtre et se termine&#xa0;: code de sortie 0 si chaque fichier a été converti
      (ou sauté), 1 si l’un d’eux a échoué, 2 pour une ligne de commande
      qu’il ne comprend pas.</translation>
    </message>
    <message>
        <source>The colour to make transparent: one of %1, #RRGGBB or #RRRRGGGGBBBB; or auto, each file&apos;s own: the colour that covers at least half of its border. White unless given.</source>
        <translation>La couleur à rendre transparente&#xa0;: l’une de %1, #RRGGBB ou #RRRRGGGGBBBB&#xa0;; ou auto, celle de chaque fichier&#xa0;: la couleur qui couvre au moins la moitié de son bord. White (blanc) si rien n’est donné.</translation>
    </message>
    <message>
        <source>Make transparent only what is connected to the border; the colour inside the subject stays.</source>
        <translation>Ne rendre transparent que ce qui est relié au bord&#xa0;; la couleur à l’intérieur du sujet reste.</translation>
    </message>
    <message>
        <source>Take the colour out of the pixels at the edge, which become partly transparent: no rim of the old background stays.</source>
        <translation>Retirer la couleur des pixels au bord, qui deviennent en partie transparents&#xa0;: aucun liseré de l’ancien fond ne reste.</translation>
    </message>
    <message>
        <source>Crop each result to what is not fully transparent.</source>
        <translation>Rogner chaque résultat à ce qui n’est pas entièrement transparent.</translation>
    </message>
    <message>
        <source>Convert the files and folders listed in FILE too, one a line (&quot;-&quot;: read the list from standard input).</source>
        <translation>Convertir aussi les fichiers et dossiers listés dans FILE, un par ligne («&#xa0;-&#xa0;»&#xa0;: lire la liste sur l’entrée standard).</translation>
    </message>
    <message>
        <source>With --files-from: the paths in the list end with a NUL byte, not a line feed (as find -print0 writes them).</source>
        <translation>Avec --files-from&#xa0;: les chemins de la liste se terminent par un octet NUL, pas par un saut de ligne (comme find -print0 les écrit).</translation>
    </message>
    <message>
        <source>Report on standard output as JSON: one object a line for every file as it is done, and a last one for the run.</source>
        <translation>Rendre compte sur la sortie standard en JSON&#xa0;: un objet par ligne pour chaque fichier dès qu’il est traité, et un dernier pour l’ensemble.</translation>
    </message>
    <message>
        <source>%1 belongs with --convert.</source>
        <translation>%1 va avec --convert.</translation>
    </message>
    <message>
        <source>Give --files-from once.</source>
        <translation>--files-from ne se donne qu’une fois.</translation>
    </message>
    <message>
        <source>-0 belongs with --files-from.</source>
        <translation>-0 va avec --files-from.</translation>
    </message>
    <message>
        <source>--convert needs at least one file or folder, or --files-from FILE.</source>
        <translation>--convert demande au moins un fichier ou un dossier, ou --files-from FILE.</translation>
    </message>
    <message>
        <source>Unknown colour &quot;%1&quot;. Give one of %2, #RRGGBB, #RRRRGGGGBBBB or auto.</source>
        <translation>Couleur inconnue «&#xa0;%1&#xa0;». Donnez l’une de %2, #RRGGBB, #RRRRGGGGBBBB ou auto.</translation>
    </message>
    <message>
        <source>Convert the files given and every file in the folders given and below them, without a window, and end. Names beginning with ~ (lock and backup files) are left out of folders and reported skipped; a file given by its own path is converted whatever its name. A file below a folder that cannot be read or named fails with its reason.</source>
        <translation>Convertir les fichiers donnés et chaque fichier des dossiers donnés et de ceux en dessous, sans fenêtre, puis terminer. Les noms commençant par ~ (fichiers de verrou et de sauvegarde) sont laissés de côté dans les dossiers et signalés comme ignorés&#xa0;; un fichier donné par son propre chemin est converti quel que soit son nom. Un fichier sous un dossier qui ne peut être lu ou nommé échoue avec sa raison.</translation>
    </message>
    <message>
        <source>Skip a file whose result is there already and carries, in its extended attribute user.vitrello.source, the record of this file as it is now (its absolute path, inode, size, modification and change times) and of the same choices (colour, tolerance, --background-only, --soft-edges, --trim and the result&apos;s format). A result without exactly that record (made by hand, from another file or with other choices, or on a file system without extended attributes) is converted again.</source>
        <translation>Ignorer un fichier dont le résultat est déjà là et porte, dans son attribut étendu user.vitrello.source, la trace de ce fichier tel qu’il est maintenant (son chemin absolu, son inode, sa taille, ses dates de modification et de changement) et des mêmes choix (couleur, tolérance, --background-only, --soft-edges, --trim et le format du résultat). Un résultat sans exactement cette trace (fait à la main, à partir d’un autre fichier ou avec d’autres choix, ou sur un système de fichiers sans attributs étendus) est converti de nouveau.</translation>
    </message>
</context>
<context>
    <name>UserChoices</name>
    <message>
        <source>The stored colour %1 has no stored custom colour.</source>
        <translation>La couleur enregistrée %1 n’a pas de couleur personnalisée enregistrée.</translation>
    </message>
</context>
<context>
    <name>WaitingNote</name>
    <message>
        <source>Please wait.. </source>
        <translation>Veuillez patienter.. </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>vitrello: no display found (%1).
Start it from a desktop session, or on a machine without a screen run it inside a
virtual X server:  xvfb-run -a vitrello
To convert without a window:  vitrello --convert (--output DIR | --beside) PATH...
</source>
        <translation>vitrello&#xa0;: aucun affichage trouvé (%1).
Lancez-le depuis une session de bureau, ou sur une machine sans écran, dans un
serveur X virtuel&#xa0;:  xvfb-run -a vitrello
Pour convertir sans fenêtre&#xa0;:  vitrello --convert (--output DIR | --beside) PATH...
</translation>
    </message>
    <message>
        <source>Not opened:
</source>
        <translation>Non ouverts&#xa0;:
</translation>
    </message>
    <message>
        <source>neither DISPLAY nor WAYLAND_DISPLAY is set</source>
        <translation>ni DISPLAY ni WAYLAND_DISPLAY n’est défini</translation>
    </message>
    <message>
        <source>the display %1 cannot be reached</source>
        <translation>l’affichage %1 est inaccessible</translation>
    </message>
    <message>
        <source>vitrello: %1; this window opens on its own.
</source>
        <translation>vitrello&#xa0;: %1&#xa0;; cette fenêtre s’ouvre seule.
</translation>
    </message>
    <message>
        <source>vitrello: the window&apos;s program %1 cannot be started: %2
Install Vitrello again.
</source>
        <translation>vitrello&#xa0;: le programme de la fenêtre %1 ne peut pas être lancé&#xa0;: %2
Réinstallez Vitrello.
</translation>
    </message>
</context>
</TS>
