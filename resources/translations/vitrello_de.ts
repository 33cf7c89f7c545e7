<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AddFilesCommand</name>
    <message>
        <source>All supported pictures (%1)</source>
        <translation>Alle unterstützten Bilder (%1)</translation>
    </message>
    <message>
        <source>GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)</source>
        <translation>GIF- oder PNG-Bilder (*.gif *.png *.GIF *.PNG)</translation>
    </message>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Datei(en) hinzufügen – Strg oder Umschalt gedrückt halten, um mehrere Dateien auszuwählen</translation>
    </message>
</context>
<context>
    <name>AddFolder</name>
    <message>
        <source>The folder %1 cannot be listed: %2</source>
        <translation>Der Inhalt des Ordners %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>path too long</source>
        <translation>Pfad zu lang</translation>
    </message>
    <message>
        <source>this folder cannot be read: %1</source>
        <translation>dieser Ordner kann nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>AddFolderCommand</name>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Dateiendung der zu ladenden Dateien eingeben:<byte value="xd"/><byte value="xd"/>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte einen Ordner auswählen:</translation>
    </message>
</context>
<context>
    <name>ColourTable</name>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Braun</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Eigene…</translation>
    </message>
    <message>
        <source>Custom (%1)</source>
        <translation>Eigene (%1)</translation>
    </message>
    <message>
        <source>Automatic (from the border)</source>
        <translation>Automatisch (vom Rand)</translation>
    </message>
</context>
<context>
    <name>ConsoleMain</name>
    <message>
        <source>vitrello: %1
Try &quot;vitrello --help&quot;.
</source>
        <translation>vitrello: %1
„vitrello --help“ zeigt die Hilfe.
</translation>
    </message>
</context>
<context>
    <name>ConversionBatch</name>
    <message>
        <source>its result %1 was made from another file</source>
        <translation>sein Ergebnis %1 wurde aus einer anderen Datei erstellt</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>cannot write in %1: %2</source>
        <translation>in %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>der Konverter konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the converter wrote no output</source>
        <translation>der Konverter hat kein Ergebnis geschrieben</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>its name is not UTF-8 text, so it cannot be opened</source>
        <translation>sein Name ist kein UTF-8-Text, daher lässt es sich nicht öffnen</translation>
    </message>
    <message>
        <source>cannot write in %1: it is no longer the folder that was opened there</source>
        <translation>in %1 kann nicht geschrieben werden: es ist nicht mehr der Ordner, der dort geöffnet wurde</translation>
    </message>
</context>
<context>
    <name>ConversionRun</name>
    <message>
        <source>cannot create the folder %1: %2</source>
        <translation>der Ordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Der Ordner existiert nicht. Bitte einen anderen Ordner auswählen.</translation>
    </message>
    <message>
        <source>No colour is chosen. Please choose the colour to make transparent.</source>
        <translation>Keine Farbe gewählt. Bitte die Farbe wählen, die transparent werden soll.</translation>
    </message>
    <message>
        <source>Vitrello&apos;s converter program was not found, so no file was converted:
%1

Install Vitrello again and start converting again.</source>
        <translation>Das Konverterprogramm von Vitrello wurde nicht gefunden, daher wurde keine Datei umgewandelt:
%1

Bitte Vitrello neu installieren und die Umwandlung erneut starten.</translation>
    </message>
    <message>
        <source>Division by zero: the list is empty.</source>
        <translation>Division durch null: die Liste ist leer.</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Verarbeitung: </translation>
    </message>
    <message>
        <source>its folders below %1 cannot be repeated in the output folder</source>
        <translation>seine Ordner unterhalb von %1 lassen sich im Zielordner nicht nachbilden</translation>
    </message>
    <message>
        <source>the result would replace the original file</source>
        <translation>das Ergebnis würde die Originaldatei ersetzen</translation>
    </message>
    <message>
        <source>the result would replace another listed file</source>
        <translation>das Ergebnis würde eine andere Datei der Liste ersetzen</translation>
    </message>
    <message>
        <source>listed more than once: its result %1 is made from the entry before</source>
        <translation>mehrfach in der Liste: sein Ergebnis %1 entsteht aus dem früheren Eintrag</translation>
    </message>
    <message>
        <source>%1 already has the result %2; to keep both, turn on &quot;%3&quot; or rename one of them</source>
        <translation>%1 hat bereits das Ergebnis %2; um beide zu behalten, „%3“ einschalten oder eine der Dateien umbenennen</translation>
    </message>
    <message>
        <source>Keep folder structure</source>
        <translation>Ordnerstruktur beibehalten</translation>
    </message>
    <message>
        <source>%1 already has the result %2; to keep both, rename one of them</source>
        <translation>%1 hat bereits das Ergebnis %2; um beide zu behalten, eine der Dateien umbenennen</translation>
    </message>
    <message>
        <source>%1 is a symbolic link, and results are never written through links</source>
        <translation>%1 ist eine symbolische Verknüpfung, und Ergebnisse werden nie durch Verknüpfungen geschrieben</translation>
    </message>
    <message>
        <source>cannot write in %1: %2</source>
        <translation>in %1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>ConvertCommand</name>
    <message>
        <source>vitrello: no files to convert
</source>
        <translation>vitrello: keine Dateien zum Umwandeln
</translation>
    </message>
    <message>
        <source>vitrello: stopped before the end; files not converted yet were left alone
</source>
        <translation>vitrello: vor dem Ende angehalten; noch nicht umgewandelte Dateien blieben unberührt
</translation>
    </message>
    <message>
        <source>vitrello: the output folder does not exist: %1
</source>
        <translation>vitrello: der Zielordner existiert nicht: %1
</translation>
    </message>
    <message>
        <source>failed: %1: %2</source>
        <translation>fehlgeschlagen: %1: %2</translation>
    </message>
    <message>
        <source>saved as PNG: %1 -&gt; %2</source>
        <translation>als PNG gespeichert: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>converted: %1, failed: %2</source>
        <translation>umgewandelt: %1, fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>converted: %1, failed: %2, skipped: %3</source>
        <translation>umgewandelt: %1, fehlgeschlagen: %2, übersprungen: %3</translation>
    </message>
    <message>
        <source>its result is there already, made from this file as it is now with the same choices</source>
        <translation>sein Ergebnis ist schon da, aus dieser Datei in ihrem jetzigen Stand mit denselben Einstellungen gemacht</translation>
    </message>
</context>
<context>
    <name>ConverterProcess</name>
    <message>
        <source>file not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>die Datei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>not a picture in a format Vitrello converts (PNG, GIF, JPEG, BMP, TIFF, WebP, ICO)</source>
        <translation>kein Bild in einem Format, das Vitrello umwandelt (PNG, GIF, JPEG, BMP, TIFF, WebP, ICO)</translation>
    </message>
    <message>
        <source>Vitrello does not write %1 files</source>
        <translation>Vitrello schreibt keine %1-Dateien</translation>
    </message>
    <message>
        <source>the picture has %1 frames, but a %2 file holds only one</source>
        <translation>das Bild hat %1 Einzelbilder, eine %2-Datei fasst aber nur eines</translation>
    </message>
    <message>
        <source>the picture is too large to convert: %1</source>
        <translation>das Bild ist zu groß zum Umwandeln: %1</translation>
    </message>
    <message>
        <source>cannot write the result: %1</source>
        <translation>das Ergebnis kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>the converter did not understand the request: %1</source>
        <translation>der Konverter hat den Auftrag nicht verstanden: %1</translation>
    </message>
    <message>
        <source>the converter gave no reason</source>
        <translation>der Konverter hat keinen Grund genannt</translation>
    </message>
    <message>
        <source>the converter used more than %1 s of processor time on the file without answering, and was ended</source>
        <translation>der Konverter hat mehr als %1 s Prozessorzeit für die Datei gebraucht, ohne zu antworten, und wurde beendet</translation>
    </message>
    <message>
        <source>the converter did nothing for %1 s without answering, and was ended</source>
        <translation>der Konverter hat %1 s lang nichts getan, ohne zu antworten, und wurde beendet</translation>
    </message>
    <message>
        <source>it ended with the code %1</source>
        <translation>er endete mit dem Code %1</translation>
    </message>
    <message>
        <source>it ended before it replied</source>
        <translation>er endete, bevor er antwortete</translation>
    </message>
    <message>
        <source>the converter stopped: %1</source>
        <translation>der Konverter hat angehalten: %1</translation>
    </message>
    <message>
        <source>no colour covers at least half of the picture&apos;s border, so no background colour could be found</source>
        <translation>keine Farbe bedeckt mindestens die Hälfte des Bildrands, daher wurde keine Hintergrundfarbe gefunden</translation>
    </message>
    <message>
        <source>the converter&apos;s reply was not understood: %1</source>
        <translation>die Antwort des Konverters wurde nicht verstanden: %1</translation>
    </message>
</context>
<context>
    <name>CursorFile</name>
    <message>
        <source>The file is too short for a pointer picture.</source>
        <translation>Die Datei ist zu kurz für ein Zeigerbild.</translation>
    </message>
    <message>
        <source>The file holds no pointer picture: %1</source>
        <translation>Die Datei enthält kein Zeigerbild: %1</translation>
    </message>
</context>
<context>
    <name>DesktopFeedback</name>
    <message>
        <source>Stopped.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) converted</source>
        <translation>
            <numerusform>%n Datei umgewandelt</numerusform>
            <numerusform>%n Dateien umgewandelt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) failed</source>
        <translation>
            <numerusform>%n Datei fehlgeschlagen</numerusform>
            <numerusform>%n Dateien fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left alone</source>
        <translation>
            <numerusform>%n Datei unberührt</numerusform>
            <numerusform>%n Dateien unberührt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>at line </source>
        <translation>in Zeile </translation>
    </message>
    <message>
        <source>Please email screenshot of this message to </source>
        <translation>Bitte ein Bildschirmfoto dieser Meldung per E-Mail senden an </translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>Index out of bounds: the list has no entry %1.</source>
        <translation>Index außerhalb des Bereichs: die Liste hat keinen Eintrag %1.</translation>
    </message>
</context>
<context>
    <name>FileListView</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Open Containing Folder</source>
        <translation>Übergeordneten Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>FolderTreeAdder</name>
    <message>
        <source>names beginning with ~ (lock and backup files) are left out of folders</source>
        <translation>Namen, die mit ~ beginnen (Sperr- und Sicherungsdateien), werden in Ordnern ausgelassen</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Image files</source>
        <translation>Bilddateien</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Doppelklick auf einen Eintrag entfernt ihn. Die Linie | nach rechts aus dem Fenster ziehen, um die vollen Namen zu sehen.</translation>
    </message>
    <message>
        <source>Add Image File(s)</source>
        <translation>Bilddatei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Add All File(s) In Folder</source>
        <translation>Ordnerinhalt hinzufügen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Color to make transparent</source>
        <translation>Farbe, die transparent werden soll</translation>
    </message>
    <message>
        <source>Tolerance:</source>
        <translation>Toleranz:</translation>
    </message>
    <message>
        <source>Tolerance</source>
        <translation>Toleranz</translation>
    </message>
    <message>
        <source>How far a colour may differ from the chosen one and still become transparent, in percent of the colour range. 0 % makes only the exact colour transparent.</source>
        <translation>Wie weit eine Farbe von der gewählten abweichen darf und trotzdem transparent wird, in Prozent des Farbumfangs. Bei 0 % wird nur genau diese Farbe transparent.</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Speicheroption</translation>
    </message>
    <message>
        <source>Save results to this folder:</source>
        <translation>In diesem Ordner speichern:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Keep folder structure</source>
        <translation>Ordnerstruktur beibehalten</translation>
    </message>
    <message>
        <source>Files added through a folder are saved in the same sub-folders below the output folder as below the folder they came from.</source>
        <translation>Dateien, die über einen Ordner hinzugefügt wurden, werden unterhalb des Zielordners in denselben Unterordnern gespeichert wie unterhalb ihres Herkunftsordners.</translation>
    </message>
    <message>
        <source>Save results in folder of original file</source>
        <translation>Im Ordner der Originaldatei speichern</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Umwandlung starten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Your choices cannot be saved in %1:
%2
The program goes on; choices made now are lost when it ends.</source>
        <translation>Ihre Einstellungen können nicht in %1 gespeichert werden:
%2
Das Programm läuft weiter; jetzt getroffene Einstellungen gehen beim Beenden verloren.</translation>
    </message>
    <message>
        <source>Your saved choices cannot be read from %1:
%2
The program goes on; choices it could not read start from their defaults.</source>
        <translation>Ihre gespeicherten Einstellungen können nicht aus %1 gelesen werden:
%2
Das Programm läuft weiter; nicht lesbare Einstellungen beginnen mit ihren Standardwerten.</translation>
    </message>
    <message>
        <source>Custom Color</source>
        <translation>Eigene Farbe</translation>
    </message>
    <message>
        <source>The pointer %1 cannot be loaded. %2</source>
        <translation>Der Mauszeiger %1 kann nicht geladen werden. %2</translation>
    </message>
    <message>
        <source>Image File(s)</source>
        <translation>Bilddatei(en)</translation>
    </message>
    <message>
        <source>The skin %1 cannot be read. %2</source>
        <translation>Das Erscheinungsbild %1 kann nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>Save images to this folder</source>
        <translation>Bilder in diesem Ordner speichern</translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened.</source>
        <translation>Der Ordner %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Only the background</source>
        <translation>Nur der Hintergrund</translation>
    </message>
    <message>
        <source>Only the colour that is connected to the border of the picture becomes transparent; the same colour inside the subject stays.</source>
        <translation>Nur die Farbe, die mit dem Rand des Bildes verbunden ist, wird transparent; dieselbe Farbe innerhalb des Motivs bleibt.</translation>
    </message>
    <message>
        <source>Soft edges</source>
        <translation>Weiche Kanten</translation>
    </message>
    <message>
        <source>The pixels at the edge of what becomes transparent lose the colour and become partly transparent, so no rim of the old background stays.</source>
        <translation>Die Pixel am Rand dessen, was transparent wird, verlieren die Farbe und werden teilweise transparent, sodass kein Saum des alten Hintergrunds bleibt.</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Each result is cropped to the smallest rectangle that holds everything that is not fully transparent.</source>
        <translation>Jedes Ergebnis wird auf das kleinste Rechteck zugeschnitten, das alles enthält, was nicht ganz transparent ist.</translation>
    </message>
</context>
<context>
    <name>PathListFile</name>
    <message>
        <source>cannot read the list %1: %2</source>
        <translation>die Liste %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>PreviewRenderer</name>
    <message>
        <source>cannot read the preview: %1</source>
        <translation>die Vorschau kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>sie ist unvollständig</translation>
    </message>
    <message>
        <source>the preview cannot show the converted picture: %1</source>
        <translation>die Vorschau kann das umgewandelte Bild nicht zeigen: %1</translation>
    </message>
    <message>
        <source>Vitrello&apos;s converter program was not found: %1</source>
        <translation>Das Konverterprogramm von Vitrello wurde nicht gefunden: %1</translation>
    </message>
    <message>
        <source>no room for the preview: %1</source>
        <translation>kein Platz für die Vorschau: %1</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>der Konverter konnte nicht gestartet werden</translation>
    </message>
</context>
<context>
    <name>PreviewWindow</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Click a pixel to make its colour transparent. Turn the wheel to zoom, drag to move.</source>
        <translation>Auf ein Pixel klicken, um seine Farbe transparent zu machen. Mit dem Mausrad zoomen, durch Ziehen verschieben.</translation>
    </message>
    <message>
        <source>Checkerboard squares show where the copy will be transparent.</source>
        <translation>Schachbrettfelder zeigen, wo die Kopie transparent wird.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>−</source>
        <translation>−</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Show the whole picture</source>
        <translation>Das ganze Bild zeigen</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>One screen pixel for each pixel</source>
        <translation>Ein Bildschirmpixel für jedes Pixel</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Frame </source>
        <translation>Einzelbild </translation>
    </message>
    <message>
        <source>The frame shown</source>
        <translation>Das gezeigte Einzelbild</translation>
    </message>
    <message>
        <source>Preview: %1</source>
        <translation>Vorschau: %1</translation>
    </message>
    <message>
        <source>No colour is chosen. Choose one in the main window.</source>
        <translation>Keine Farbe gewählt. Bitte im Hauptfenster eine wählen.</translation>
    </message>
    <message>
        <source>Converting…</source>
        <translation>Wird umgewandelt…</translation>
    </message>
    <message>
        <source> of %1</source>
        <translation> von %1</translation>
    </message>
    <message>
        <source>%1 of %2 pixels of frame %3 of %4 become transparent (%5 %)</source>
        <translation>%1 von %2 Pixeln des Einzelbilds %3 von %4 werden transparent (%5 %)</translation>
    </message>
    <message>
        <source>%1 of %2 pixels become transparent (%3 %)</source>
        <translation>%1 von %2 Pixeln werden transparent (%3 %)</translation>
    </message>
    <message>
        <source>Click a pixel of the original to make its colour transparent.</source>
        <translation>Auf ein Pixel des Originals klicken, um seine Farbe transparent zu machen.</translation>
    </message>
    <message>
        <source>This file cannot be previewed: %1</source>
        <translation>Für diese Datei gibt es keine Vorschau: %1</translation>
    </message>
    <message>
        <source>none chosen</source>
        <translation>keine gewählt</translation>
    </message>
    <message>
        <source>Colour: %1    Tolerance: %2 %</source>
        <translation>Farbe: %1    Toleranz: %2 %</translation>
    </message>
    <message>
        <source>Fitted</source>
        <translation>Eingepasst</translation>
    </message>
    <message>
        <source>%1, the colour found: %2</source>
        <translation>%1, die gefundene Farbe: %2</translation>
    </message>
    <message>
        <source>Only the background</source>
        <translation>Nur der Hintergrund</translation>
    </message>
    <message>
        <source>Soft edges</source>
        <translation>Weiche Kanten</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>Zuschneiden</translation>
    </message>
</context>
<context>
    <name>RunProgress</name>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsbalken</translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message>
        <source>Stopped.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message numerus="yes">
        <source>%n result(s) were saved as PNG because their format cannot hold transparency.</source>
        <translation>
            <numerusform>%n Ergebnis wurde als PNG gespeichert, weil sein Format keine Transparenz speichern kann.</numerusform>
            <numerusform>%n Ergebnisse wurden als PNG gespeichert, weil ihr Format keine Transparenz speichern kann.</numerusform>
        </translation>
    </message>
    <message>
        <source>Keep only the failed files in the list</source>
        <translation>Nur die fehlgeschlagenen Dateien in der Liste behalten</translation>
    </message>
    <message>
        <source>No file was converted.</source>
        <translation>Es wurde keine Datei umgewandelt.</translation>
    </message>
    <message>
        <source>beside their originals</source>
        <translation>neben ihren Originalen</translation>
    </message>
    <message>
        <source>into %1</source>
        <translation>in %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were converted %1.</source>
        <translation>
            <numerusform>%n Datei wurde umgewandelt und %1 gespeichert.</numerusform>
            <numerusform>%n Dateien wurden umgewandelt und %1 gespeichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were not converted because the run was stopped; nothing was written for them.</source>
        <translation>
            <numerusform>%n Datei wurde nicht umgewandelt, weil der Lauf angehalten wurde; für sie wurde nichts geschrieben.</numerusform>
            <numerusform>%n Dateien wurden nicht umgewandelt, weil der Lauf angehalten wurde; für sie wurde nichts geschrieben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) failed:</source>
        <translation>
            <numerusform>Fehlgeschlagen: %1 von %n Datei:</numerusform>
            <numerusform>Fehlgeschlagen: %1 von %n Dateien:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more (all of them are in the details)</source>
        <translation>
            <numerusform>und %n weitere (sie steht in den Details)</numerusform>
            <numerusform>und %n weitere (alle stehen in den Details)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll das Programm den Ordner öffnen, in dem diese Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie damit arbeiten)?</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>The folder %1 cannot be created.</source>
        <translation>Der Ordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>A folder stands where the file should be.</source>
        <translation>Wo die Datei stehen sollte, steht ein Ordner.</translation>
    </message>
    <message>
        <source>The folder %1 is not writable.</source>
        <translation>In den Ordner %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>Die Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The file is not in the settings format.</source>
        <translation>Die Datei hat nicht das Format der Einstellungen.</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <translation>Die Datei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The stored text &quot;%1&quot; is neither True, False nor a number.</source>
        <translation>Der gespeicherte Text „%1“ ist weder True noch False noch eine Zahl.</translation>
    </message>
    <message>
        <source>The stored colour &quot;%1&quot; is not a number.</source>
        <translation>Die gespeicherte Farbe „%1“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>The stored colour %1 is outside -1 to %2.</source>
        <translation>Die gespeicherte Farbe %1 liegt außerhalb von -1 bis %2.</translation>
    </message>
    <message>
        <source>The stored tolerance &quot;%1&quot; is not a number.</source>
        <translation>Die gespeicherte Toleranz „%1“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>The stored tolerance %1 is outside 0 to 100.</source>
        <translation>Die gespeicherte Toleranz %1 liegt außerhalb von 0 bis 100.</translation>
    </message>
    <message>
        <source>The stored custom colour &quot;%1&quot; is not of the form #rrggbb or #rrrrggggbbbb.</source>
        <translation>Die gespeicherte eigene Farbe „%1“ hat nicht die Form #rrggbb oder #rrrrggggbbbb.</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>%1 may be entered by other users (mode %2)</source>
        <translation>%1 ist für andere Benutzer zugänglich (Modus %2)</translation>
    </message>
    <message>
        <source>there is no runtime folder</source>
        <translation>es gibt keinen Laufzeitordner</translation>
    </message>
    <message>
        <source>the Vitrello window already open does not answer</source>
        <translation>das bereits geöffnete Vitrello-Fenster antwortet nicht</translation>
    </message>
    <message>
        <source>too many paths to hand over (%1 bytes)</source>
        <translation>zu viele Pfade zum Übergeben (%1 Bytes)</translation>
    </message>
    <message>
        <source>the Vitrello window already open did not take the paths</source>
        <translation>das bereits geöffnete Vitrello-Fenster hat die Pfade nicht angenommen</translation>
    </message>
    <message>
        <source>cannot listen on %1: %2</source>
        <translation>%1 kann nicht zum Empfang geöffnet werden: %2</translation>
    </message>
</context>
<context>
    <name>StartOptions</name>
    <message>
        <source>How far a colour may lie from it and still become transparent, in percent (0 to 100; 0, the default, is an exact match).</source>
        <translation>Wie weit eine Farbe davon abweichen darf und trotzdem transparent wird, in Prozent (0 bis 100; 0, der Standard, verlangt genaue Übereinstimmung).</translation>
    </message>
    <message>
        <source>Save the results in this existing folder.</source>
        <translation>Die Ergebnisse in diesem vorhandenen Ordner speichern.</translation>
    </message>
    <message>
        <source>Save each result in the folder of its original.</source>
        <translation>Jedes Ergebnis im Ordner seines Originals speichern.</translation>
    </message>
    <message>
        <source>With --output: save the files of a folder in the same folders below DIR as below that folder.</source>
        <translation>Mit --output: die Dateien eines Ordners unterhalb von DIR in denselben Ordnern speichern wie unterhalb dieses Ordners.</translation>
    </message>
    <message>
        <source>Show this help and end.</source>
        <translation>Diese Hilfe zeigen und enden.</translation>
    </message>
    <message>
        <source>Show the version and end.</source>
        <translation>Die Version zeigen und enden.</translation>
    </message>
    <message>
        <source>Image files, and folders whose files (with those of every folder below) are taken.</source>
        <translation>Bilddateien und Ordner, deren Dateien (samt denen aller Unterordner) genommen werden.</translation>
    </message>
    <message>
        <source>Give either --output or --beside, not both.</source>
        <translation>Entweder --output oder --beside angeben, nicht beide.</translation>
    </message>
    <message>
        <source>--convert needs --output DIR or --beside.</source>
        <translation>--convert braucht --output DIR oder --beside.</translation>
    </message>
    <message>
        <source>--keep-folders belongs with --output, not with --beside.</source>
        <translation>--keep-folders gehört zu --output, nicht zu --beside.</translation>
    </message>
    <message>
        <source>The tolerance must be a whole number from 0 to 100, not &quot;%1&quot;.</source>
        <translation>Die Toleranz muss eine ganze Zahl von 0 bis 100 sein, nicht „%1“.</translation>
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
        <translation>Macht eine Farbe in Bilddateien transparent.

  vitrello [PATH…]
      öffnet das Fenster mit diesen Dateien und Ordnern in seiner Liste;
  vitrello --convert [--colour NAME|#RRGGBB|auto] [--tolerance N] [--background-only] [--soft-edges]
           [--trim] (--output DIR [--keep-folders] | --beside)
           [--files-from FILE [-0]] [--json] [--skip-existing] [PATH…]
      wandelt sie ohne Fenster um und endet: Rückgabewert 0, wenn jede Datei umgewandelt
      (oder übersprungen) wurde, 1, wenn eine fehlschlug, 2 bei einer Befehlszeile,
      die es nicht versteht.</translation>
    </message>
    <message>
        <source>The colour to make transparent: one of %1, #RRGGBB or #RRRRGGGGBBBB; or auto, each file&apos;s own: the colour that covers at least half of its border. White unless given.</source>
        <translation>Die Farbe, die transparent werden soll: eine von %1, #RRGGBB oder #RRRRGGGGBBBB; oder auto, die jeder Datei eigene: die Farbe, die mindestens die Hälfte ihres Rands bedeckt. Ohne Angabe White (Weiß).</translation>
    </message>
    <message>
        <source>Make transparent only what is connected to the border; the colour inside the subject stays.</source>
        <translation>Nur transparent machen, was mit dem Rand verbunden ist; die Farbe innerhalb des Motivs bleibt.</translation>
    </message>
    <message>
        <source>Take the colour out of the pixels at the edge, which become partly transparent: no rim of the old background stays.</source>
        <translation>Die Farbe aus den Pixeln am Rand nehmen, die teilweise transparent werden: Kein Saum des alten Hintergrunds bleibt.</translation>
    </message>
    <message>
        <source>Crop each result to what is not fully transparent.</source>
        <translation>Jedes Ergebnis auf das zuschneiden, was nicht ganz transparent ist.</translation>
    </message>
    <message>
        <source>Convert the files and folders listed in FILE too, one a line (&quot;-&quot;: read the list from standard input).</source>
        <translation>Auch die in FILE aufgeführten Dateien und Ordner umwandeln, einen pro Zeile („-“: die Liste von der Standardeingabe lesen).</translation>
    </message>
    <message>
        <source>With --files-from: the paths in the list end with a NUL byte, not a line feed (as find -print0 writes them).</source>
        <translation>Mit --files-from: Die Pfade in der Liste enden mit einem NUL-Byte, nicht mit einem Zeilenvorschub (wie find -print0 sie schreibt).</translation>
    </message>
    <message>
        <source>Report on standard output as JSON: one object a line for every file as it is done, and a last one for the run.</source>
        <translation>Auf der Standardausgabe als JSON berichten: ein Objekt pro Zeile für jede Datei, sobald sie fertig ist, und ein letztes für den ganzen Lauf.</translation>
    </message>
    <message>
        <source>%1 belongs with --convert.</source>
        <translation>%1 gehört zu --convert.</translation>
    </message>
    <message>
        <source>Give --files-from once.</source>
        <translation>--files-from bitte nur einmal angeben.</translation>
    </message>
    <message>
        <source>-0 belongs with --files-from.</source>
        <translation>-0 gehört zu --files-from.</translation>
    </message>
    <message>
        <source>--convert needs at least one file or folder, or --files-from FILE.</source>
        <translation>--convert braucht mindestens eine Datei oder einen Ordner, oder --files-from FILE.</translation>
    </message>
    <message>
        <source>Unknown colour &quot;%1&quot;. Give one of %2, #RRGGBB, #RRRRGGGGBBBB or auto.</source>
        <translation>Unbekannte Farbe „%1“. Bitte eine von %2, #RRGGBB, #RRRRGGGGBBBB oder auto angeben.</translation>
    </message>
    <message>
        <source>Convert the files given and every file in the folders given and below them, without a window, and end. Names beginning with ~ (lock and backup files) are left out of folders and reported skipped; a file given by its own path is converted whatever its name. A file below a folder that cannot be read or named fails with its reason.</source>
        <translation>Die angegebenen Dateien und jede Datei in den angegebenen Ordnern und darunter ohne Fenster umwandeln und enden. Namen, die mit ~ beginnen (Sperr- und Sicherungsdateien), werden in Ordnern ausgelassen und als übersprungen gemeldet; eine mit ihrem eigenen Pfad angegebene Datei wird umgewandelt, wie immer sie heißt. Eine Datei unter einem Ordner, der nicht gelesen oder benannt werden kann, schlägt mit ihrem Grund fehl.</translation>
    </message>
    <message>
        <source>Skip a file whose result is there already and carries, in its extended attribute user.vitrello.source, the record of this file as it is now (its absolute path, inode, size, modification and change times) and of the same choices (colour, tolerance, --background-only, --soft-edges, --trim and the result&apos;s format). A result without exactly that record (made by hand, from another file or with other choices, or on a file system without extended attributes) is converted again.</source>
        <translation>Eine Datei überspringen, deren Ergebnis schon da ist und in seinem erweiterten Attribut user.vitrello.source den Nachweis dieser Datei in ihrem jetzigen Stand (absoluter Pfad, Inode, Größe, Änderungs- und Statusänderungszeit) und derselben Einstellungen trägt (Farbe, Toleranz, --background-only, --soft-edges, --trim und das Format des Ergebnisses). Ein Ergebnis ohne genau diesen Nachweis (von Hand, aus einer anderen Datei oder mit anderen Einstellungen gemacht, oder auf einem Dateisystem ohne erweiterte Attribute) wird erneut umgewandelt.</translation>
    </message>
</context>
<context>
    <name>UserChoices</name>
    <message>
        <source>The stored colour %1 has no stored custom colour.</source>
        <translation>Zur gespeicherten Farbe %1 ist keine eigene Farbe gespeichert.</translation>
    </message>
</context>
<context>
    <name>WaitingNote</name>
    <message>
        <source>Please wait.. </source>
        <translation>Bitte warten.. </translation>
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
        <translation>vitrello: keine Anzeige gefunden (%1).
Starten Sie es aus einer Desktop-Sitzung, oder führen Sie es auf einem Rechner ohne Bildschirm
in einem virtuellen X-Server aus:  xvfb-run -a vitrello
Umwandeln ohne Fenster:  vitrello --convert (--output DIR | --beside) PATH...
</translation>
    </message>
    <message>
        <source>Not opened:
</source>
        <translation>Nicht geöffnet:
</translation>
    </message>
    <message>
        <source>neither DISPLAY nor WAYLAND_DISPLAY is set</source>
        <translation>weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt</translation>
    </message>
    <message>
        <source>the display %1 cannot be reached</source>
        <translation>die Anzeige %1 ist nicht erreichbar</translation>
    </message>
    <message>
        <source>vitrello: %1; this window opens on its own.
</source>
        <translation>vitrello: %1; dieses Fenster öffnet sich eigenständig.
</translation>
    </message>
    <message>
        <source>vitrello: the window&apos;s program %1 cannot be started: %2
Install Vitrello again.
</source>
        <translation>vitrello: das Programm des Fensters %1 kann nicht gestartet werden: %2
Installieren Sie Vitrello erneut.
</translation>
    </message>
</context>
</TS>
