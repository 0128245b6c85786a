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
<context>
    <name>KCertificationLoadingWidget</name>
    <message>
        <source>Page loading...</source>
        <translation>Page loading...</translation>
    </message>
</context>
<context>
    <name>KCertificationErrorWidget</name>
    <message>
        <source>Page loading fail</source>
        <translation>Page loading fail</translation>
    </message>
    <message>
        <source>Click retry</source>
        <translation>Click retry</translation>
    </message>
</context>
<context>
    <name>KProtocolWidget</name>
    <message>
        <source>ZEL AI notice for use</source>
        <translation>ZEL AI notice for use</translation>
    </message>
    <message>
        <source>Welcome to ZEL AI</source>
        <translation>Welcome to ZEL AI</translation>
    </message>
    <message>
        <source>In order to protect your relevant rights and interests and help you to simply understand ZEL AI services and how we protect and process your personal information in accordance with the law, we have formulated the ZEL AI Service Agreement and ZEL AI Privacy Policy to briefly introduce ZEL AI services to you, and agree on the disclaimer clauses and restrictions on the use of the services we provide to you. Please check and read the details of your personal information that is necessary for the purpose of the service, and you can use the Service after you confirm that you agree to the terms of the agreement.</source>
        <translation>In order to protect your relevant rights and interests and help you to simply understand ZEL AI services and how we protect and process your personal information in accordance with the law, we have formulated the ZEL AI Service Agreement and ZEL AI Privacy Policy to briefly introduce ZEL AI services to you, and agree on the disclaimer clauses and restrictions on the use of the services we provide to you. Please check and read the details of your personal information that is necessary for the purpose of the service, and you can use the Service after you confirm that you agree to the terms of the agreement.</translation>
    </message>
    <message>
        <source>I have read</source>
        <translation>I have read</translation>
    </message>
    <message>
        <source>ZEL AI Service Agreement</source>
        <translation>ZEL AI Service Agreement</translation>
    </message>
    <message>
        <source>ZEL AI Privacy Policy</source>
        <translation>ZEL AI Privacy Policy</translation>
    </message>
    <message>
        <source>Acknowledge and agree</source>
        <translation>Acknowledge and agree</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>Please confirm to read and agree to relevant agreements and policies</source>
        <translation>Please confirm to read and agree to relevant agreements and policies</translation>
    </message>
    <message>
        <source>The network is abnormal. Check the network Settings</source>
        <translation>The network is abnormal. Check the network Settings</translation>
    </message>
</context>
<context>
    <name>KVesperConfigToDialogInfo</name>
    <message>
        <source>Read and Confirm</source>
        <translation>Please read and tick the agreements first</translation>
    </message>
</context>
<context>
    <name>KPrivilegePrivacyWidget</name>
    <message>
        <source>Agree</source>
        <translation>I have read and agree to the </translation>
    </message>
    <message>
        <source>Service Licence</source>
        <translation>ZEL AI Service Agreement</translation>
    </message>
    <message>
        <source>And</source>
        <translation> and </translation>
    </message>
    <message>
        <source>Privacy Licence</source>
        <translation>ZEL AI Privacy Policy</translation>
    </message>
    <message>
        <source>Privacy Describe End</source>
        <translation>and allow my content to be processed for the AI service</translation>
    </message>
</context>
</TS>
