<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>KSartoEntryMgr</name>
    <message>
        <source>ZEL AI</source>
        <translation>ZEL AI</translation>
    </message>
</context>
<context>
    <name>KPlugnLoadWidget</name>
    <message>
        <source>Loading ZEL AI</source>
        <translation>Loading ZEL AI</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message>
        <source>Background loading</source>
        <translation>Background loading</translation>
    </message>
    <message>
        <source>Load failed</source>
        <translation>Load failed</translation>
    </message>
    <message>
        <source>Function loading failed, please click retry</source>
        <translation>Function loading failed, please click retry</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
</context>
</TS>
