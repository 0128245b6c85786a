/*
 * Signs the user out and in again with the host's own user and session ids, then prints the
 * manager's isEntryEnabled, "false" without a manager.
 */
#include "loginscene.h"
#include "demohost.h"
#include "hostsim/control/account.h"

void LoginScene::run(DemoHost *host)
{
    host->print(QStringLiteral("-- the user signs out"));
    hostsim::signOut();
    host->print(QStringLiteral("-- the user signs in again"));
    hostsim::signIn(host->userId(), host->sessionId());
    host->print(
        QStringLiteral("isEntryEnabled (signed in): %1")
            .arg(host->manager() && host->manager()->property("isEntryEnabled").toBool() ? "true" : "false"));
    emit finished();
}
