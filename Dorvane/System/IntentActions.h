#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class CapturePanelService;

// What other programs may ask of the app without its windows. Each action is a plain main-thread
// function over the model, so the bus, the command line and tests all reach the same code.
namespace IntentActions {

// How much of a new sticky's text is kept, in user-perceived characters.
inline constexpr qsizetype maxStickyText = 2000;
inline const QString stuckDialog = QStringLiteral("Stuck it to your desktop.");

// A desktop set as other programs see it: its UUID and its name when asked.
struct SetEntity {
    QUuid id;
    QString name;
    bool operator==(const SetEntity&) const = default;
};

// A ready-made phrase for one of the app's actions.
struct Shortcut {
    QString title;
    QString phrase;
    bool operator==(const Shortcut&) const = default;
};

// Makes a sticky from a line of shorthand, cut to its first 2,000 characters; the dialog to show.
QString newSticky(AppModel& model, const QString& text, const QDateTime& now);
void quickCapture(CapturePanelService& capture);
void toggleHideAll(AppModel& model);
// A set that no longer exists leaves the desk as it is.
void switchSet(AppModel& model, const QUuid& set);
// With no set, the first set that stands for the whole desk; with none of those, nothing changes.
// A hidden desk stays hidden.
void applyFocusFilter(AppModel& model, const std::optional<QUuid>& set);
// The set a focus filter without a chosen set switches to.
std::optional<QUuid> wholeDeskSet(const AppModel& model);

// How a configured focus filter shows: the chosen set's name, or "Everything" without one (or
// with a set that is gone), under "Dorvane desktop set".
std::pair<QString, QString> focusFilterDisplay(const AppModel& model, const std::optional<QUuid>& set);

// The sets among `ids`, in the model's order, each once; unknown ids are left out.
QList<SetEntity> entities(const AppModel& model, const QList<QUuid>& ids);
QList<SetEntity> suggestedEntities(const AppModel& model);
// The phrases with the app's name and, for the set switch, each set's name filled in.
QList<Shortcut> shortcuts(const AppModel& model, const QString& appName);

} // namespace IntentActions
