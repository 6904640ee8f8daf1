/*
 * Turns the stored setting into a list of application ids and back. A read takes the raw settings
 * value, decides by its type, and passes the result through the count and length bounds. A value
 * of an unexpected type gives the built-in list, while a missing key and a stored empty list stay
 * two different cases.
 */
#include "Model/PresentationApps.h"

#include "Store/Prefs.h"

#include <QSettings>

namespace PresentationApps {

const QStringList& defaults()
{
    // Built once on the first call, so the returned reference stays good for later callers.
    static const QStringList apps = {
        QStringLiteral("us.zoom.Zoom"),
        QStringLiteral("Zoom"),
        QStringLiteral("com.github.IsmaelMartinez.teams_for_linux"),
        QStringLiteral("teams-for-linux"),
        QStringLiteral("teams"),
        QStringLiteral("com.slack.Slack"),
        QStringLiteral("slack"),
        QStringLiteral("com.skype.Client"),
        QStringLiteral("skypeforlinux"),
        QStringLiteral("com.discordapp.Discord"),
        QStringLiteral("discord"),
        QStringLiteral("org.jitsi.jitsi-meet"),
    };
    return apps;
}

namespace {

QStringList read(const Prefs& prefs)
{
    if (!prefs.isStored(listKey))
        return defaults();
    const QVariant value = prefs.settings().value(listKey);
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    // The settings file keeps a list of one as plain text and an empty list as no value.
    case QMetaType::QString:
        return {value.toString()};
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QVariantList: {
        QStringList apps;
        for (const QVariant& item : value.toList()) {
            // One item that is not a string rejects the whole list: "slack" followed by a number
            // gives the defaults, not a list of just "slack".
            if (item.typeId() != QMetaType::QString)
                return defaults();
            apps << item.toString();
        }
        return apps;
    }
    default:
        return defaults();
    }
}

} // namespace

QStringList stored(const Prefs& prefs)
{
    return Prefs::bounded(read(prefs), maxApps, maxIdLength);
}

void store(Prefs& prefs, const QStringList& apps)
{
    prefs.setValue(listKey, apps);
}

} // namespace PresentationApps
