/*
 * Turns one command line into one D-Bus call, and the reply into printed text and an exit code.
 * The words after the flag go to readVerb, which yields a method name with its arguments or a
 * reason for refusing; a refused line ends there, before the bus is touched. Results go to the
 * output stream, and problems to the error stream.
 */
#include "IntentCommand.h"

#include "Model/AppModel.h"
#include "Model/URLRouter.h"
#include "System/IntentsBus.h"

#include <QDBusMessage>
#include <QDBusMetaType>

#include <optional>

namespace IntentCommand {

namespace {

const QString usageText = QStringLiteral(
    "usage: dorvane --intent new-sticky --text TEXT\n"
    "       dorvane --intent quick-capture | toggle-hide-all | list-sets\n"
    "       dorvane --intent switch-set --set ID\n"
    "       dorvane --intent focus-filter [--set ID]");

// A started app may first open its store and build its desk.
constexpr int callTimeout = 60000;

struct Call {
    QString method;
    QVariantList arguments;
};

// The verb's call, or none (with the reason) when the command line does not read.
std::optional<Call> readVerb(const QStringList& words, QString* problem)
{
    if (words.isEmpty()) {
        *problem = QStringLiteral("no intent given");
        return std::nullopt;
    }
    const QString verb = words.first();
    QStringList rest = words.mid(1);
    // The one option a verb takes, "--NAME VALUE"; nothing else may follow.
    const auto option = [&](const QString& name, bool required) -> std::optional<QString> {
        // Nullopt means refused, with the reason set; an empty string can mean an optional value
        // left out. The words --text "Buy milk" are two and give the value, while --text Buy milk
        // without quotes makes three and is refused.
        if (rest.isEmpty()) {
            if (required)
                *problem = QStringLiteral("%1 needs --%2").arg(verb, name);
            return required ? std::nullopt : std::optional<QString>(QString());
        }
        if (rest.size() != 2 || rest.first() != QLatin1String("--") + name) {
            *problem = QStringLiteral("%1 takes only --%2 VALUE").arg(verb, name);
            return std::nullopt;
        }
        return rest.at(1);
    };
    const auto setId = [&](bool required) -> std::optional<QString> {
        const std::optional<QString> text = option(QStringLiteral("set"), required);
        // An id left out passes unchecked, so a bare focus-filter sends an empty string. A given
        // id is only checked here and goes on as typed.
        if (!text || text->isEmpty())
            return text;
        if (!URLRouter::parseUUID(*text)) {
            *problem = QStringLiteral("not a desktop set id: %1").arg(text->left(64));
            return std::nullopt;
        }
        return text;
    };
    const auto bare = [&](const QString& method) -> std::optional<Call> {
        if (!rest.isEmpty()) {
            *problem = QStringLiteral("%1 takes no options").arg(verb);
            return std::nullopt;
        }
        return Call{method, {}};
    };

    if (verb == QLatin1String("new-sticky")) {
        // Tests whether the option could be read, not whether it holds anything: an explicit empty
        // text still makes a call.
        if (const std::optional<QString> text = option(QStringLiteral("text"), true))
            return Call{QStringLiteral("NewSticky"), {*text}};
        return std::nullopt;
    }
    if (verb == QLatin1String("quick-capture"))
        return bare(QStringLiteral("QuickCapture"));
    if (verb == QLatin1String("toggle-hide-all"))
        return bare(QStringLiteral("ToggleHideAll"));
    if (verb == QLatin1String("list-sets"))
        return bare(QStringLiteral("SuggestedDesktopSets"));
    if (verb == QLatin1String("switch-set")) {
        if (const std::optional<QString> id = setId(true))
            return Call{QStringLiteral("SwitchSet"), {*id}};
        return std::nullopt;
    }
    if (verb == QLatin1String("focus-filter")) {
        if (const std::optional<QString> id = setId(false))
            return Call{QStringLiteral("ApplyFocusFilter"), {*id}};
        return std::nullopt;
    }
    *problem = QStringLiteral("unknown intent: %1").arg(verb.left(64));
    return std::nullopt;
}

} // namespace

int run(const QStringList& arguments, const QDBusConnection& bus, QTextStream& out, QTextStream& err, QTextStream* in)
{
    QStringList words = arguments.mid(1);
    // Without its text, a new sticky asks for it where someone can answer.
    if (in && words == QStringList{QStringLiteral("new-sticky")}) {
        out << "What should the sticky say? ";
        // The stream is buffered, so without the flush the question might not show before the read
        // blocks.
        out.flush();
        const QString answer = in->readLine();
        // A null answer is the end of input: nothing is added, and readVerb then reports the
        // missing --text. An empty line is not null and goes on as empty text.
        if (!answer.isNull())
            words << QStringLiteral("--text") << answer;
    }
    QString problem;
    const std::optional<Call> call = readVerb(words, &problem);
    if (!call) {
        err << "dorvane: " << problem << "\n" << usageText << "\n";
        return usage;
    }
    if (!bus.isConnected()) {
        err << "dorvane: Dorvane is not reachable: no session bus\n";
        return unreachable;
    }
    // Must come before the reply is read: the cast to a list of sets below works only for types
    // registered with Qt's D-Bus layer.
    IntentsBus::registerTypes();
    QDBusMessage message = QDBusMessage::createMethodCall(IntentsBus::serviceName, IntentsBus::objectPath,
                                                          IntentsBus::interfaceName, call->method);
    message.setArguments(call->arguments);
    const QDBusMessage reply = bus.call(message, QDBus::BlockWithGui, callTimeout);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Here errorString gives the D-Bus name of an error kind, so names are compared with
        // names. InvalidArgs exits with 2 and Failed with 1; anything else, such as no reply
        // within the 60 seconds, counts as unreachable and exits with 3.
        if (reply.errorName() == QDBusError::errorString(QDBusError::InvalidArgs)) {
            err << "dorvane: " << reply.errorMessage() << "\n";
            return usage;
        }
        if (reply.errorName() == QDBusError::errorString(QDBusError::Failed)) {
            err << "dorvane: " << reply.errorMessage() << "\n";
            return notDone;
        }
        err << "dorvane: Dorvane is not reachable: " << reply.errorMessage() << "\n";
        return unreachable;
    }
    // Only these two methods print an answer; the others succeed silently.
    if (call->method == QLatin1String("NewSticky") && !reply.arguments().isEmpty()) {
        out << reply.arguments().constFirst().toString() << "\n";
    } else if (call->method == QLatin1String("SuggestedDesktopSets") && !reply.arguments().isEmpty()) {
        // One set a line: the id in capitals, a tab, then the name. An id holds no tab, so the
        // first one always ends it.
        const auto sets = qdbus_cast<QList<IntentActions::SetEntity>>(reply.arguments().constFirst());
        for (const IntentActions::SetEntity& set : sets)
            out << set.id.toString(QUuid::WithoutBraces).toUpper() << "\t" << set.name << "\n";
    }
    out.flush();
    err.flush();
    return ok;
}

} // namespace IntentCommand
