/*
 * Tests fill the public fields, and toJson() turns them into one nested object. The numbered nodes
 * for entries, switches and functions sit side by side under "60", while beta labels go into a
 * separate top-level "128". The static helpers supply the wrapping: a node keeps its values under
 * "properties" and its nested nodes under "children". An empty entry list still yields its node,
 * but empty AI functions or beta labels leave theirs out.
 */
#pragma once
// Builds feature configurations of the AI entries for the simulated configuration centre.
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

struct EntryConfigFixture {
    bool mainSwitchOn = true;
    QStringList allEntries;
    QStringList embedded;
    // One node of the switch tree per map: entry → switch, plus its dependency plug-ins.
    struct SwitchNode {
        QMap<QString, bool> switches;
        QStringList plugins;
    };
    QList<SwitchNode> switchNodes;
    QStringList publicTest;
    QStringList special;
    QStringList noLogin;
    QJsonArray aiFunctions;  // elements of the AI function list
    QJsonObject betaLabels;  // properties of the beta-label node; empty: no node
    QJsonValue aiTipsSwitch; // undefined: no node

    static QJsonObject node(const QJsonObject &properties, const QJsonArray &children = {})
    {
        // An empty part drops its key, so a node with neither properties nor children is a bare
        // {}.
        QJsonObject n;
        if (!properties.isEmpty())
            n.insert(QStringLiteral("properties"), properties);
        if (!children.isEmpty())
            n.insert(QStringLiteral("children"), children);
        return n;
    }
    static QJsonObject entryListNode(const QStringList &ids)
    {
        // For ids a and b this gives {"children":[{"properties":{"entryList":["a","b"]}}]}; with
        // no ids the array is there but empty.
        return node({}, {node({{QStringLiteral("entryList"), QJsonArray::fromStringList(ids)}})});
    }
    // Three levels: node → one child per leaf → one grandchild → the leaf with the properties.
    static QJsonObject treeNode(const QList<QJsonObject> &leaves)
    {
        QJsonArray children;
        for (const QJsonObject &leaf : leaves)
            children.append(node({}, {node({}, {node(leaf)})}));
        return node({}, children);
    }

    QJsonObject toJson() const
    {
        QJsonObject group;
        group.insert(QStringLiteral("40956"),
                     node({}, {node({{QStringLiteral("isMainSwitchOn"), mainSwitchOn}})}));
        group.insert(QStringLiteral("40954"), entryListNode(allEntries));
        QJsonObject embeddedLeaf;
        // Ids become object keys here, so a duplicate collapses into one, whereas an entryList
        // array keeps both.
        for (const QString &id : embedded)
            embeddedLeaf.insert(id, true);
        group.insert(QStringLiteral("40958"), treeNode({embeddedLeaf}));
        QList<QJsonObject> switchLeaves;
        for (const SwitchNode &sn : switchNodes) {
            QJsonObject leaf;
            for (auto it = sn.switches.cbegin(); it != sn.switches.cend(); ++it)
                leaf.insert(it.key(), it.value());
            if (!sn.plugins.isEmpty())
                leaf.insert(QStringLiteral("plugins"), QJsonArray::fromStringList(sn.plugins));
            // Each SwitchNode keeps a leaf of its own, so one entry can be on in the first node
            // and off in the second without either value overwriting the other.
            switchLeaves.append(leaf);
        }
        group.insert(QStringLiteral("40960"), treeNode(switchLeaves));
        group.insert(QStringLiteral("45729"), entryListNode(publicTest));
        QJsonArray specialList;
        // This list holds objects, not plain strings: the id a becomes {"entry":"a"}.
        for (const QString &id : special)
            specialList.append(QJsonObject{{QStringLiteral("entry"), id}});
        group.insert(QStringLiteral("45855"), node({}, {node({{QStringLiteral("list"), specialList}})}));
        group.insert(QStringLiteral("50139"), entryListNode(noLogin));
        // The functions sit in the node's own properties, with no child level between.
        if (!aiFunctions.isEmpty())
            group.insert(QStringLiteral("42982"), node({{QStringLiteral("functions"), aiFunctions}}));
        if (!aiTipsSwitch.isUndefined())
            group.insert(QStringLiteral("48148"),
                         node({}, {node({{QStringLiteral("isAiTipsSwitchOn"), aiTipsSwitch}})}));
        QJsonObject config{{QStringLiteral("60"), group}};
        if (!betaLabels.isEmpty())
            config.insert(QStringLiteral("128"), QJsonObject{{QStringLiteral("58131"), node(betaLabels)}});
        return config;
    }
};
