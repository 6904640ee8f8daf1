#include "ControlAccessibility.h"

#include "Components.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace {

constexpr char kChoiceProperty[] = "dorvaneChoice";

// A button whose one action is a press.
class PressAccessible : public QAccessibleWidget {
public:
    explicit PressAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
    }
};

// One choice of a set: a button, selected while it is the chosen one.
class ChoiceAccessible : public PressAccessible {
public:
    using PressAccessible::PressAccessible;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = false;
        state.checked = false;
        state.selectable = true;
        state.selected = static_cast<const QAbstractButton*>(widget())->isChecked();
        return state;
    }
};

// A menu row reads as a button labelled by its title (and detail), valued by its key text and
// selected when it is the list's selected row.
class MenuRowAccessible : public PressAccessible {
public:
    explicit MenuRowAccessible(MenuRow* row) : PressAccessible(row) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* row = static_cast<const MenuRow*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return row->accessibleLabel();
        case QAccessible::Value:
            return row->accessibleValue();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selected = static_cast<const MenuRow*>(widget())->selected();
        return state;
    }
};

// The caller describes the progress in words, so the ring itself is left out.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("MenuRow"))
        return new MenuRowAccessible(static_cast<MenuRow*>(object));
    if (className == QLatin1String("QAbstractButton") && object && object->property(kChoiceProperty).toBool())
        return new ChoiceAccessible(static_cast<QAbstractButton*>(object));
    if (className == QLatin1String("ProgressRing"))
        return new HiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

namespace ControlAccessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void markAsChoice(QAbstractButton* button)
{
    install();
    button->setProperty(kChoiceProperty, true);
}

} // namespace ControlAccessibility
