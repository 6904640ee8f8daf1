#pragma once

#include <QString>

#include <functional>
#include <optional>

class AppModel;
class ConfirmDeletePresenter;
class Pad;
class Sticky;
struct CheckItem;

// Deleting what carries a reminder, a timer or a time: asks first when the user wants to be
// asked, else deletes at once. Reached through `AppModel::confirmDeleteOps`.
class ConfirmDeleteOps {
public:
    explicit ConfirmDeleteOps(AppModel& model);
    ConfirmDeleteOps(const ConfirmDeleteOps&) = delete;
    ConfirmDeleteOps& operator=(const ConfirmDeleteOps&) = delete;

    // Why deleting the sticky needs asking: its reminder, timer and timed rows; none when nothing.
    std::optional<QString> deleteWarning(const Sticky& sticky) const;
    void confirmDeleteSticky(const Sticky& sticky);
    void confirmDeletePad(const Pad& pad);
    // `perform` deletes the row; `cancel` undoes what the caller prepared.
    void confirmDeleteTimedItem(const CheckItem& item, std::function<void()> cancel, std::function<void()> perform);
    ConfirmDeletePresenter* confirmDeletePresenter() const { return m_confirmDeletePresenter; }
    void setConfirmDeletePresenter(ConfirmDeletePresenter* presenter) { m_confirmDeletePresenter = presenter; }

private:
    bool asksBeforeDelete() const;
    void openDeletePrompt(const QString& title, const QString& detail, std::function<void()> cancel,
        std::function<void()> perform);

    AppModel& m_model;
    ConfirmDeletePresenter* m_confirmDeletePresenter = nullptr;
};
