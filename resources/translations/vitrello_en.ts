<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DesktopFeedback</name>
    <message numerus="yes">
        <source>%n file(s) converted</source>
        <translation>
            <numerusform>%n file converted</numerusform>
            <numerusform>%n files converted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) failed</source>
        <translation>
            <numerusform>%n file failed</numerusform>
            <numerusform>%n files failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left alone</source>
        <translation>
            <numerusform>%n file left alone</numerusform>
            <numerusform>%n files left alone</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message numerus="yes">
        <source>%n result(s) were saved as PNG because their format cannot hold transparency.</source>
        <translation>
            <numerusform>%n result was saved as PNG because its format cannot hold transparency.</numerusform>
            <numerusform>%n results were saved as PNG because their format cannot hold transparency.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were converted %1.</source>
        <translation>
            <numerusform>%n file was converted %1.</numerusform>
            <numerusform>%n files were converted %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were not converted because the run was stopped; nothing was written for them.</source>
        <translation>
            <numerusform>%n file was not converted because the run was stopped; nothing was written for it.</numerusform>
            <numerusform>%n files were not converted because the run was stopped; nothing was written for them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) failed:</source>
        <translation>
            <numerusform>%1 of %n files failed:</numerusform>
            <numerusform>%1 of %n files failed:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more (all of them are in the details)</source>
        <translation>
            <numerusform>and %n more (it is in the details)</numerusform>
            <numerusform>and %n more (all of them are in the details)</numerusform>
        </translation>
    </message>
</context>
</TS>
