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
</TS>
