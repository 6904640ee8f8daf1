#include "LaunchOptions.h"

#include "Model/AppModel.h"
#include "Model/URLRouter.h"
#include "Store/Prefs.h"

#include <QUrl>

namespace {

// How much of an overlong argument is read to tell whether it is a link.
constexpr qsizetype schemeProbe = 256;

std::optional<bool> parseBool(const QString& text)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("yes") || value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("no") || value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

LaunchOptions LaunchOptions::parse(const QStringList& arguments)
{
    LaunchOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == autostartFlag) {
            options.autostart = true;
        } else if (argument == busActivatedFlag) {
            options.busActivated = true;
        } else if (argument == uiTestingFlag) {
            options.uiTesting = true;
        } else if (argument == QLatin1Char('-') + openSettingsKey && hasValue) {
            options.openSettings = arguments.at(++i);
        } else if (argument == QLatin1Char('-') + openNoteKey && hasValue) {
            options.openNote = arguments.at(++i);
        } else if (argument == QLatin1Char('-') + openCanvasKey && hasValue) {
            options.openCanvas = parseBool(arguments.at(++i));
        } else if (!argument.startsWith(QLatin1Char('-'))) {
            // A desktop hands links over as plain arguments; anything without a scheme is no link.
            // The link goes on in its encoded form, which the running app reads back the same way.
            if (const std::optional<QUrl> url = URLRouter::readLink(argument))
                options.urls << QString::fromUtf8(url->toEncoded());
            else if (argument.size() > schemeProbe && URLRouter::readLink(argument.left(schemeProbe)))
                // A link that cannot be read (too long, say) goes on as given, so the copy that gets
                // it turns it down and the launch says so, rather than dropping it unheard.
                options.urls << argument;
        }
    }
    return options;
}

LaunchOptions::OneShot LaunchOptions::oneShot(const Prefs& prefs) const
{
    OneShot requests;
    if (openSettings)
        requests.openSettings = openSettings;
    else if (prefs.isStored(openSettingsKey))
        requests.openSettings = prefs.stringValue(openSettingsKey);
    requests.openCanvas = openCanvas ? *openCanvas : prefs.boolValue(openCanvasKey);
    if (openNote)
        requests.openNote = openNote;
    else if (prefs.isStored(openNoteKey))
        requests.openNote = prefs.stringValue(openNoteKey);
    return requests;
}
